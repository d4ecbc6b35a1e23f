#include "lab/lab.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/output_file.hpp"
#include "kinematics/solvers/solver.hpp"
#include "kinematics/system.hpp"
#include "lab/csv.hpp"
#include "lab/goals.hpp"
#include "lab/options.hpp"
#include "lab/plot.hpp"
#include "lab/progress.hpp"
#include "lab/random.hpp"
#include "lab/summary.hpp"
#include "lab/table.hpp"
#include "lab/temporary_file.hpp"
#include "lab/trial.hpp"
#include "scene/scene.hpp"

namespace Lab {

namespace {

std::string describe_run(const Scenes::Scene& scene, const LabOptions& options, int dof_count) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "scene %s: %zu effector%s, %d degrees of freedom, reach %.3f; %d reachable and %d unreachable "
                  "goals (seed %u); K = %d iterations, tolerance %g\n",
                  scene.name.c_str(), scene.effectors.size(), scene.effectors.size() == 1 ? "" : "s", dof_count,
                  static_cast<double>(scene.reach), options.goals, options.goals, options.seed, options.iterations,
                  static_cast<double>(options.tolerance));
    return text;
}

std::vector<SolverChoice> chosen_solvers(const LabOptions& options) {
    if (!options.solvers.empty()) return options.solvers;
    std::vector<SolverChoice> all;
    for (const std::string& name : Brakel::Solvers::solver_names()) all.push_back({name, ""});
    return all;
}

// Applies the command line's settings for this solver's name; an error message, empty when good.
std::string apply_settings(Brakel::Solvers::SolverBase& solver, const std::vector<ParameterSetting>& settings) {
    for (const ParameterSetting& setting : settings) {
        if (setting.solver != solver.name()) continue;
        std::string names;
        for (const Brakel::Solvers::Parameter& parameter : solver.parameters()) {
            names += (names.empty() ? "" : ", ") + parameter.name;
            // The solver would clamp a value out of its range, and the table would then
            // describe a run nobody asked for.
            if (parameter.name != setting.parameter) continue;
            if (setting.value >= parameter.min && setting.value <= parameter.max) break;
            char range[160];
            std::snprintf(range, sizeof range, " takes a value from %g to %g, not %g", static_cast<double>(parameter.min),
                          static_cast<double>(parameter.max), static_cast<double>(setting.value));
            return "--set: " + setting.solver + "." + setting.parameter + range;
        }
        if (solver.set_parameter(setting.parameter, setting.value)) continue;
        return "--set: " + setting.solver + " has no parameter '" + setting.parameter + "' (" +
               (names.empty() ? "it has none" : "it has " + names) + ")";
    }
    return "";
}

// "dls: lambda 0.5, clamp 0.2" for the table's header.
std::string describe_parameters(const std::string& label, const Brakel::Solvers::SolverBase& solver) {
    const std::vector<Brakel::Solvers::Parameter> parameters = solver.parameters();
    if (parameters.empty()) return "";
    std::string text = "  " + label + ":";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        char value[64];
        std::snprintf(value, sizeof value, "%s %s %g", i == 0 ? "" : ",", parameters[i].name.c_str(),
                      static_cast<double>(parameters[i].value));
        text += value;
    }
    return text + "\n";
}

// The solvers to measure, made and set up as the command line says.
struct SolverSet {
    std::vector<SolverChoice> choices;
    std::vector<std::unique_ptr<Brakel::Solvers::SolverBase>> solvers;  // one per choice
    std::string parameters;                                            // for the table's header
    std::string error;                                                 // a usage error, empty when good
};

SolverSet make_solvers(const LabOptions& options) {
    SolverSet set;
    set.choices = chosen_solvers(options);
    for (const ParameterSetting& setting : options.settings)
        if (std::none_of(set.choices.begin(), set.choices.end(),
                         [&](const SolverChoice& choice) { return choice.name == setting.solver; })) {
            set.error = "--set: " + setting.solver + " is not among the solvers measured";
            return set;
        }
    for (const SolverChoice& choice : set.choices) {
        set.solvers.push_back(Brakel::Solvers::make_solver(choice.name));
        Brakel::Solvers::SolverBase& solver = *set.solvers.back();
        if (choice.axes == "exact") solver.axes = Brakel::Solvers::Axes::Exact;
        if (choice.axes == "rotated") solver.axes = Brakel::Solvers::Axes::Rotated;
        set.error = apply_settings(solver, options.settings);
        if (!set.error.empty()) return set;
        set.parameters += describe_parameters(choice.label(), solver);
    }
    return set;
}

// Where the CSV and the plot go, opened before the run: a folder that cannot be written, or a
// pipe nobody reads, is known before the run's full time has passed.
struct Outputs {
    OutputFile csv;
    OutputFile plot;
};

// Opens the outputs the options ask for; an error line, empty when good.
std::string open_outputs(const LabOptions& options, Outputs& outputs) {
    std::string error;
    if (!options.csv_path.empty() && !outputs.csv.open(options.csv_path, error)) return error;
    if (!options.plot_path.empty() && !outputs.plot.open(options.plot_path, error)) return error;
    return "";
}

// Writes the CSV and draws the plot the options ask for; an error line, empty when good.
std::string write_files(const LabOptions& options, const Scenes::Scene& scene, const std::vector<SolverRun>& runs,
                        Outputs& outputs) {
    std::string error;
    if (outputs.csv.is_open() && !write_csv(outputs.csv, runs, error)) return error;
    if (!outputs.plot.is_open()) return "";
    // The script reads a CSV of its own: the one asked for may be a pipe or standard output.
    TemporaryFile data(".csv");
    if (data.path.empty()) return "cannot make a temporary file for the plot's data";
    if (!write_csv(data.path, runs, error)) return error;
    char title[256];
    std::snprintf(title, sizeof title, "%s: %d goals, K = %d, tolerance %g, seed %u", scene.name.c_str(),
                  options.goals, options.iterations, static_cast<double>(options.tolerance), options.seed);
    if (!draw_plot(data.path, outputs.plot, options.tolerance, title, error)) return error;
    return "";
}

}  // namespace

int run_lab(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool show_progress) {
    const ParsedArguments parsed = parse_arguments(arguments, Brakel::Solvers::solver_names());
    if (parsed.kind == ParsedArguments::Kind::Help) {
        out << usage_text();
        return EXIT_DONE;
    }
    if (parsed.kind == ParsedArguments::Kind::Version) {
        out << "iklab " << IKLAB_VERSION << "\n";
        return EXIT_DONE;
    }
    SolverSet set;
    if (parsed.kind == ParsedArguments::Kind::Run) set = make_solvers(parsed.options);
    if (parsed.kind == ParsedArguments::Kind::UsageError || !set.error.empty()) {
        err << "iklab: " << (set.error.empty() ? parsed.error : set.error) << "\n" << usage_text();
        return EXIT_USAGE_ERROR;
    }
    const LabOptions& options = parsed.options;

    // Everything that can fail is tried before the run, which can take minutes.
    std::string error;
    if (!options.plot_path.empty() && !check_plotting(error)) {
        err << "iklab: " << error << "\n";
        return EXIT_FAILED;
    }
    Outputs outputs;
    error = open_outputs(options, outputs);
    if (!error.empty()) {
        err << "iklab: " << error << "\n";
        return EXIT_FAILED;
    }

    Scenes::LoadResult loaded = Scenes::load_scene(options.scene);
    if (!loaded.scene) {
        err << "iklab: " << loaded.error << "\n";
        return EXIT_FAILED;
    }
    Scenes::Scene& scene = *loaded.scene;

    LabRandom random(options.seed);
    const std::vector<Goal> reachable = sample_reachable_goals(*scene.system, scene.effectors, options.goals, random);
    const std::vector<Goal> unreachable =
        sample_unreachable_goals(static_cast<int>(scene.effectors.size()), scene.reach, options.goals, random);

    std::vector<SolverRun> runs;
    {
        // Two passes over both goal sets per solver: the measured one and the timed one.
        ProgressBar progress(stderr, static_cast<long>(set.choices.size()) * 4 * options.goals, show_progress);
        for (std::size_t s = 0; s < set.choices.size(); ++s) {
            progress.set_label(set.choices[s].label());
            runs.push_back(run_solver(scene, *set.solvers[s], set.choices[s].label(), reachable, unreachable,
                                      options.iterations, [&progress] { progress.advance(); }));
        }
    }

    // Standard output carries the CSV or the plot when asked to ("-"); the table then goes to
    // standard error.
    std::ostream& table = options.csv_path == "-" || options.plot_path == "-" ? err : out;
    table << describe_run(scene, options, static_cast<int>(supported_dofs(*scene.system).size()));
    if (!set.parameters.empty()) table << "parameters:\n" << set.parameters;
    table << "\n" << format_table(summarize(runs, options.tolerance, scene.reach)) << "\n" << table_legend();
    table.flush();

    error = write_files(options, scene, runs, outputs);
    if (!error.empty()) {
        err << "iklab: " << error << "\n";
        return EXIT_FAILED;
    }
    return EXIT_DONE;
}

}  // namespace Lab
