#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lab/csv.hpp"
#include "lab/plot.hpp"
#include "support/temp_folder.hpp"

namespace {

std::string read_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Files in a fresh temporary folder, removed with it.
class LabFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.ready()); }
    std::string path(const std::string& name) const { return folder_.path(name); }

    static std::vector<Lab::SolverRun> runs() {
        Lab::SolverRun a;
        a.label = "dls";
        a.reachable = {{{0.5f, 0.125f, 1e-4f}, {0.3f, 0.1f}}};
        a.unreachable = {{{3.0f, 2.0f, 1.75f}, {1.0f, 0.25f}}};
        Lab::SolverRun b;
        b.label = "pinv:exact";
        b.reachable = {{{0.5f, 0.0f, 0.0f}, {0.5f, 0.0f}}};
        b.unreachable = {{{3.0f, 1.5f, 2.5f}, {1.5f, 1.0f}}};
        Lab::SolverRun refused;
        refused.label = "ccd";
        refused.refusal = "too big";
        return {a, b, refused};
    }

    TempFolder folder_{"iklab-test"};
};

TEST_F(LabFiles, CsvHoldsEveryIterationOfEveryGoal) {
    const std::string csv = path("run.csv");
    std::string error;
    ASSERT_TRUE(Lab::write_csv(csv, runs(), error)) << error;
    EXPECT_EQ(read_text(csv),
              "solver,goal,kind,iteration,error\n"
              "dls,0,reachable,0,0.5\n"
              "dls,0,reachable,1,0.125\n"
              "dls,0,reachable,2,9.99999975e-05\n"
              "dls,0,unreachable,0,3\n"
              "dls,0,unreachable,1,2\n"
              "dls,0,unreachable,2,1.75\n"
              "pinv:exact,0,reachable,0,0.5\n"
              "pinv:exact,0,reachable,1,0\n"
              "pinv:exact,0,reachable,2,0\n"
              "pinv:exact,0,unreachable,0,3\n"
              "pinv:exact,0,unreachable,1,1.5\n"
              "pinv:exact,0,unreachable,2,2.5\n");
}

TEST_F(LabFiles, CsvThatCannotBeWrittenSaysWhere) {
    std::string error;
    EXPECT_FALSE(Lab::write_csv(path("missing/run.csv"), runs(), error));
    EXPECT_EQ(error.rfind(path("missing/run.csv") + ": cannot write: ", 0), 0u) << error;
}

TEST_F(LabFiles, PlotIsAPngDrawnFromTheCsv) {
    const std::string csv = path("run.csv");
    const std::string png = path("run.png");
    std::string error;
    ASSERT_TRUE(Lab::write_csv(csv, runs(), error)) << error;
    ASSERT_TRUE(Lab::draw_plot(csv, png, 1e-3f, "test", error)) << error;
    const std::string image = read_text(png);
    ASSERT_GT(image.size(), 8u);
    EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(LabFiles, PlotWithoutPythonSaysWhatIsMissing) {
    const std::string csv = path("run.csv");
    std::string error;
    ASSERT_TRUE(Lab::write_csv(csv, runs(), error)) << error;
    const char* before = std::getenv("IKDEMO_PYTHON");
    const std::string saved = before != nullptr ? before : "";
    setenv("IKDEMO_PYTHON", "/nonexistent/python3", 1);
    const bool drawn = Lab::draw_plot(csv, path("run.png"), 1e-3f, "test", error);
    if (before != nullptr)
        setenv("IKDEMO_PYTHON", saved.c_str(), 1);
    else
        unsetenv("IKDEMO_PYTHON");
    EXPECT_FALSE(drawn);
    EXPECT_NE(error.find("cannot run /nonexistent/python3"), std::string::npos) << error;
    EXPECT_NE(error.find("python3-matplotlib"), std::string::npos) << error;
}

}  // namespace
