#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "lab/summary.hpp"
#include "lab/table.hpp"

namespace {

Lab::Trace trace(std::vector<float> errors, std::vector<float> moves) { return {std::move(errors), std::move(moves)}; }

// Two solvers on three reachable and two unreachable goals, K = 3, tolerance 0.01, reach 2.
std::vector<Lab::SolverRun> two_runs() {
    Lab::SolverRun steady;
    steady.label = "steady";
    steady.reachable = {trace({1.0f, 0.1f, 0.005f, 0.001f}, {}),   // met at iteration 2
                        trace({0.008f, 0.004f, 0.002f, 0.001f}, {}),  // met before the first
                        trace({1.0f, 0.9f, 0.8f, 0.7f}, {})};      // never met
    steady.unreachable = {trace({3.0f, 2.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.0f}),
                          trace({3.0f, 2.5f, 2.2f, 2.1f}, {0.02f, 0.01f, 0.0f})};
    steady.cpu_seconds_per_iteration = 2.5e-6;

    Lab::SolverRun flipping;
    flipping.label = "flipping:exact";
    flipping.reachable = {trace({1.0f, 0.5f, 0.02f, 0.01f}, {}),  // met at 3: the tolerance counts as met
                          trace({0.5f, 0.5f, 0.5f, 0.5f}, {}), trace({0.5f, 0.5f, 0.5f, 0.5f}, {})};
    flipping.unreachable = {trace({3.0f, 1.2f, 3.0f, 1.2f}, {4.0f, 4.0f, 4.0f}),  // least here: 1.0 (steady)
                            trace({3.0f, 2.0f, 4.0f, 2.0f}, {4.0f, 4.0f, 4.0f})}; // least here: 2.0 (its own)
    flipping.cpu_seconds_per_iteration = 1e-6;

    Lab::SolverRun refused;
    refused.label = "small";
    refused.refusal = "Cannot solve for 9 degrees of freedom";
    return {steady, flipping, refused};
}

TEST(LabSummary, FiguresFollowFromTheTraces) {
    const std::vector<Lab::SolverSummary> rows = Lab::summarize(two_runs(), 0.01f, 2.0f);
    ASSERT_EQ(rows.size(), 3u);

    const Lab::SolverSummary& steady = rows[0];
    EXPECT_NEAR(steady.met_share, 2.0 / 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(steady.iterations_median, 1.0);   // met at 2 and 0
    EXPECT_NEAR(steady.iterations_p95, 1.9, 1e-12);     // rank 0.95 between 0 and 2
    EXPECT_NEAR(steady.final_error_median, 0.001, 1e-7);  // of 0.001, 0.001, 0.7
    // Excess: 1.0 - 1.0 and 2.1 - 2.0 -> median 0.05. Motion over the last three iterations
    // (the window is longer than the run): 1/3 and 0.03/3, over reach 2 in percent: 16.7 % and
    // 0.5 %, of which only the first is above 1 %.
    EXPECT_NEAR(steady.unreachable_excess_median, 0.05, 1e-6);
    EXPECT_NEAR(steady.oscillation_percent, (100.0 / 6.0 + 0.5) / 2.0, 1e-5);
    EXPECT_DOUBLE_EQ(steady.moving_share, 0.5);
    EXPECT_DOUBLE_EQ(steady.cpu_microseconds_per_iteration, 2.5);

    const Lab::SolverSummary& flipping = rows[1];
    EXPECT_NEAR(flipping.met_share, 1.0 / 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(flipping.iterations_median, 3.0);
    EXPECT_NEAR(flipping.unreachable_excess_median, (0.2 + 0.0) / 2.0, 1e-6);
    EXPECT_NEAR(flipping.oscillation_percent, 200.0, 1e-4);
    EXPECT_DOUBLE_EQ(flipping.moving_share, 1.0);

    EXPECT_TRUE(std::isnan(rows[2].met_share));
    EXPECT_EQ(rows[2].refusal, "Cannot solve for 9 degrees of freedom");
}

TEST(LabSummary, NothingMetLeavesTheIterationFiguresUnmeasured) {
    Lab::SolverRun run;
    run.label = "stuck";
    run.reachable = {trace({1.0f, 1.0f}, {}), trace({2.0f, 2.0f}, {})};
    const Lab::SolverSummary row = Lab::summarize({run}, 0.001f, 1.0f)[0];
    EXPECT_DOUBLE_EQ(row.met_share, 0.0);
    EXPECT_TRUE(std::isnan(row.iterations_median));
    EXPECT_TRUE(std::isnan(row.iterations_p95));
    EXPECT_TRUE(std::isnan(row.unreachable_excess_median));  // no unreachable goals in this run
}

TEST(LabTable, ColumnsLineUpAndMissingFiguresShowAsDashes) {
    const std::string table = Lab::format_table(Lab::summarize(two_runs(), 0.01f, 2.0f));
    std::istringstream lines(table);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].rfind("solver", 0), 0u);
    EXPECT_EQ(rows[1],
              "steady          66.7%       1.0       1.9  1.00e-03    5.00e-02      8.583       50.0%         2.50");
    EXPECT_EQ(rows[2],
              "flipping:exact  33.3%       3.0       3.0  5.00e-01    1.00e-01    200.000      100.0%         1.00");
    EXPECT_EQ(rows[3], "small           refused: Cannot solve for 9 degrees of freedom");
    // Every figure row ends where the header does: right-aligned under its heading.
    EXPECT_EQ(rows[1].size(), rows[0].size());
    EXPECT_EQ(rows[2].size(), rows[0].size());
}

TEST(LabTable, AColumnWithoutAFigureShowsADash) {
    Lab::SolverRun run;
    run.label = "stuck";
    run.reachable = {trace({1.0f, 1.0f}, {})};
    const std::string table = Lab::format_table(Lab::summarize({run}, 0.001f, 1.0f));
    EXPECT_NE(table.find("stuck   0.0%         -         -  1.00e+00"), std::string::npos) << table;
}

}  // namespace
