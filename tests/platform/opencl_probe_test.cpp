#include <gtest/gtest.h>

#include <cstdlib>
#include <string>


#include "platform/opencl_probe.hpp"
#include "support/check_recorder.hpp"
#include "support/temp_folder.hpp"

class OpenCLProbe : public CheckedTest {};

TEST_F(OpenCLProbe, NoPlatformListMeansNoPlatforms) {
#if !defined(IKDEMO_TEST_HAVE_OPENCL)
    GTEST_SKIP() << "built without an OpenCL loader: the probe reports no platform without asking anyone";
#endif
    // The loader reads OCL_ICD_VENDORS on its first call: an empty folder lists no platform.
    const TempFolder folder("ikdemo-no-icd");
    ASSERT_TRUE(folder.ready());
    setenv("OCL_ICD_VENDORS", folder.folder().c_str(), 1);

    Sarn::probe_opencl_platforms();
    EXPECT_EQ(Sarn::opencl_platform_count, 0u);
    EXPECT_EQ(Sarn::opencl_platforms, nullptr);
    EXPECT_EQ(checks(), std::vector<std::string>{
        "\"clGetPlatformIDs(...)\" returned the undocumented error -1001.  This seems to be the way "
        "drivers indicate that loading the list of OpenCL implementations failed.  With no better "
        "information to go off of, Orvel is proceeding according to the assumption that no OpenCL "
        "implementations are available.  See this file for more information."});
    Sarn::free_opencl_platforms();
    EXPECT_EQ(Sarn::opencl_platforms, nullptr);
}
