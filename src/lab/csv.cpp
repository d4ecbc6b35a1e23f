#include "lab/csv.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Lab {

bool write_csv(const std::string& path, const std::vector<SolverRun>& runs, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        error = path + ": cannot write: " + std::strerror(errno);
        return false;
    }
    std::fputs("solver,goal,kind,iteration,error\n", file);
    for (const SolverRun& run : runs)
        for (GoalKind kind : {GoalKind::Reachable, GoalKind::Unreachable}) {
            const std::vector<Trace>& traces = kind == GoalKind::Reachable ? run.reachable : run.unreachable;
            for (std::size_t g = 0; g < traces.size(); ++g)
                for (std::size_t i = 0; i < traces[g].errors.size(); ++i)
                    std::fprintf(file, "%s,%zu,%s,%zu,%.9g\n", run.label.c_str(), g, kind_name(kind), i,
                                 static_cast<double>(traces[g].errors[i]));
        }
    const bool written = !std::ferror(file);
    const int saved_errno = errno;
    if (std::fclose(file) != 0 || !written) {
        error = path + ": cannot write: " + std::strerror(written ? errno : saved_errno);
        return false;
    }
    return true;
}

}  // namespace Lab
