#include "lab/lab.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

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
#include "lab/trial.hpp"
#include "scene/scene.hpp"

namespace Lab {

namespace {

// A CSV for the plot alone, removed when done.
class TemporaryFile {
public:
    TemporaryFile() {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/iklab-XXXXXX.csv";
        const int fd = mkstemps(pattern.data(), 4);
        if (fd >= 0) {
            close(fd);
            path = pattern;
        }
    }
    ~TemporaryFile() {
        if (!path.empty()) std::remove(path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::string path;  // empty if none could be made
};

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

}  // namespace

int run_lab(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool show_progress) {
    const ParsedArguments parsed = parse_arguments(arguments, Brakel::Solvers::solver_names());
    if (parsed.kind == ParsedArguments::Kind::Help) {
        out << usage_text();
        return EXIT_DONE;
    }
    if (parsed.kind == ParsedArguments::Kind::UsageError) {
        err << "iklab: " << parsed.error << "\n" << usage_text();
        return EXIT_USAGE_ERROR;
    }
    const LabOptions& options = parsed.options;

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

    const std::vector<SolverChoice> choices = chosen_solvers(options);
    std::vector<SolverRun> runs;
    {
        // Two passes over both goal sets per solver: the measured one and the timed one.
        ProgressBar progress(stderr, static_cast<long>(choices.size()) * 4 * options.goals, show_progress);
        for (const SolverChoice& choice : choices) {
            std::unique_ptr<Brakel::Solvers::SolverBase> solver = Brakel::Solvers::make_solver(choice.name);
            if (choice.axes == "exact") solver->axes = Brakel::Solvers::Axes::Exact;
            if (choice.axes == "rotated") solver->axes = Brakel::Solvers::Axes::Rotated;
            progress.set_label(choice.label());
            runs.push_back(run_solver(scene, *solver, choice.label(), reachable, unreachable, options.iterations,
                                      [&progress] { progress.advance(); }));
        }
    }

    out << describe_run(scene, options, static_cast<int>(supported_dofs(*scene.system).size())) << "\n"
        << format_table(summarize(runs, options.tolerance, scene.reach)) << "\n"
        << table_legend();
    out.flush();

    std::string error;
    if (!options.csv_path.empty() && !write_csv(options.csv_path, runs, error)) {
        err << "iklab: " << error << "\n";
        return EXIT_FAILED;
    }
    if (!options.plot_path.empty()) {
        TemporaryFile temporary;
        std::string csv_path = options.csv_path;
        if (csv_path.empty()) {
            if (temporary.path.empty()) {
                err << "iklab: cannot make a temporary file for the plot's data\n";
                return EXIT_FAILED;
            }
            csv_path = temporary.path;
            if (!write_csv(csv_path, runs, error)) {
                err << "iklab: " << error << "\n";
                return EXIT_FAILED;
            }
        }
        char title[256];
        std::snprintf(title, sizeof title, "%s: %d goals, K = %d, tolerance %g, seed %u", scene.name.c_str(),
                      options.goals, options.iterations, static_cast<double>(options.tolerance), options.seed);
        if (!draw_plot(csv_path, options.plot_path, options.tolerance, title, error)) {
            err << "iklab: " << error << "\n";
            return EXIT_FAILED;
        }
    }
    return EXIT_DONE;
}

}  // namespace Lab
