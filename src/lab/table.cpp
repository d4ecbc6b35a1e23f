#include "lab/table.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Lab {

namespace {

const std::vector<std::string> HEADERS = {"solver",     "met",       "iter med",   "iter p95",   "err med",
                                          "unr excess", "unr osc %", "unr moving", "cpu us/iter"};

// `value` through printf's `format`, or "-" for a figure that was not measured.
std::string figure(const char* format, double value) {
    if (std::isnan(value)) return "-";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::vector<std::string> cells(const SolverSummary& row) {
    return {row.label,
            figure("%.1f%%", 100.0 * row.met_share),
            figure("%.1f", row.iterations_median),
            figure("%.1f", row.iterations_p95),
            figure("%.2e", row.final_error_median),
            figure("%.2e", row.unreachable_excess_median),
            figure("%.3f", row.oscillation_percent),
            figure("%.1f%%", 100.0 * row.moving_share),
            figure("%.2f", row.cpu_microseconds_per_iteration)};
}

}  // namespace

std::string format_table(const std::vector<SolverSummary>& rows) {
    std::vector<std::size_t> widths;
    for (const std::string& header : HEADERS) widths.push_back(header.size());
    std::vector<std::vector<std::string>> table;
    for (const SolverSummary& row : rows) {
        table.push_back(row.refusal.empty() ? cells(row) : std::vector<std::string>{row.label});
        for (std::size_t c = 0; c < table.back().size(); ++c) widths[c] = std::max(widths[c], table.back()[c].size());
    }

    // The label column is left-aligned, the figures right-aligned, two spaces apart.
    auto line = [&](const std::vector<std::string>& items) {
        std::string text;
        for (std::size_t c = 0; c < items.size(); ++c) {
            const std::string padding(widths[c] - items[c].size(), ' ');
            text += c == 0 ? items[c] + padding : "  " + padding + items[c];
        }
        return text;
    };
    std::string text = line(HEADERS) + "\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        text += line(table[r]);
        if (!rows[r].refusal.empty()) text += "  refused: " + rows[r].refusal;
        text += "\n";
    }
    return text;
}

std::string table_legend() {
    return "met          reachable goals with every effector within the tolerance by iteration K\n"
           "iter med/p95 median and 95th percentile of the first iteration meeting it (met goals)\n"
           "err med      median error after iteration K at reachable goals\n"
           "unr excess   unreachable goals: median of the error after iteration K minus the least\n"
           "             error any solver of this run reached there\n"
           "unr osc %    unreachable goals: mean effector motion per iteration over the last " +
           std::to_string(OSCILLATION_WINDOW) +
           "\n"
           "             iterations, in % of the chain's reach (a flipping pose shows here)\n"
           "unr moving   unreachable goals still moving more than 1% of the reach per iteration\n"
           "cpu us/iter  thread CPU time per iteration, microseconds\n";
}

}  // namespace Lab
