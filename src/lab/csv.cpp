#include "lab/csv.hpp"

#include <algorithm>
#include <cstdio>

#include "base/output_file.hpp"

namespace Lab {

namespace {

// Lines are handed to the file in chunks of about this size: few writes, little memory.
constexpr std::size_t CHUNK_BYTES = 1 << 16;

}  // namespace

bool write_csv(OutputFile& file, const std::vector<SolverRun>& runs, std::string& error) {
    std::string chunk = "solver,goal,kind,iteration,error\n";
    chunk.reserve(CHUNK_BYTES + 256);
    char line[256];
    for (const SolverRun& run : runs)
        for (GoalKind kind : {GoalKind::Reachable, GoalKind::Unreachable}) {
            const std::vector<Trace>& traces = kind == GoalKind::Reachable ? run.reachable : run.unreachable;
            for (std::size_t g = 0; g < traces.size(); ++g)
                for (std::size_t i = 0; i < traces[g].errors.size(); ++i) {
                    const int length = std::snprintf(line, sizeof line, "%s,%zu,%s,%zu,%.9g\n", run.label.c_str(), g,
                                                     kind_name(kind), i, static_cast<double>(traces[g].errors[i]));
                    chunk.append(line, static_cast<std::size_t>(std::min<int>(length, sizeof line - 1)));
                    if (chunk.size() < CHUNK_BYTES) continue;
                    if (!file.write(chunk, error)) return false;
                    chunk.clear();
                }
        }
    return file.write(chunk, error) && file.commit(error);
}

bool write_csv(const std::string& path, const std::vector<SolverRun>& runs, std::string& error) {
    OutputFile file;
    return file.open(path, error) && write_csv(file, runs, error);
}

}  // namespace Lab
