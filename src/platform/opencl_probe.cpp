#include "platform/opencl_probe.hpp"

#if defined(IKDEMO_HAVE_OPENCL)
#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 120
#endif
#include <CL/cl.h>
#endif

#include "base/check.hpp"

namespace Sarn {

_cl_platform_id** opencl_platforms = nullptr;
std::uint32_t opencl_platform_count = 0;

namespace {

// Status a loader returns when it finds no list of OpenCL implementations (cl_khr_icd).
constexpr std::int32_t PLATFORM_NOT_FOUND = -1001;

}  // namespace

void probe_opencl_platforms() {
    std::uint32_t count = 0;
#if defined(IKDEMO_HAVE_OPENCL)
    cl_uint found = 0;
    const cl_int status = clGetPlatformIDs(0, nullptr, &found);
    if (status == PLATFORM_NOT_FOUND) {
        check(false,
              "\"clGetPlatformIDs(...)\" returned the undocumented error -1001.  This seems to be the "
              "way drivers indicate that loading the list of OpenCL implementations failed.  With no "
              "better information to go off of, Orvel is proceeding according to the assumption "
              "that no OpenCL implementations are available.  See this file for more information.");
    } else {
        check(status == CL_SUCCESS, "Could not get how many OpenCL platforms there are (%s)!",
              opencl_error_name(status).c_str());
        // A failed count leaves `found` unwritten: it is taken as no platform at all.
        if (status == CL_SUCCESS && found > 0) {
            opencl_platforms = new _cl_platform_id*[found];
            if (clGetPlatformIDs(found, opencl_platforms, nullptr) == CL_SUCCESS) {
                count = found;
            } else {
                delete[] opencl_platforms;
                opencl_platforms = nullptr;
            }
        }
    }
#else
    (void)PLATFORM_NOT_FOUND;  // built without an OpenCL loader: no platforms
#endif
    opencl_platform_count = count;
}

void free_opencl_platforms() {
    if (opencl_platform_count > 0) {
        delete[] opencl_platforms;
    }
    opencl_platforms = nullptr;
    opencl_platform_count = 0;
}

std::string opencl_error_name(std::int32_t code) {
    const char* name = nullptr;
    switch (code) {
        case 0: name = "CL_SUCCESS"; break;
        case -1: name = "CL_DEVICE_NOT_FOUND"; break;
        case -2: name = "CL_DEVICE_NOT_AVAILABLE"; break;
        case -3: name = "CL_COMPILER_NOT_AVAILABLE"; break;
        case -4: name = "CL_MEM_OBJECT_ALLOCATION_FAILURE"; break;
        case -5: name = "CL_OUT_OF_RESOURCES"; break;
        case -6: name = "CL_OUT_OF_HOST_MEMORY"; break;
        case -7: name = "CL_PROFILING_INFO_NOT_AVAILABLE"; break;
        case -8: name = "CL_MEM_COPY_OVERLAP"; break;
        case -9: name = "CL_IMAGE_FORMAT_MISMATCH"; break;
        case -10: name = "CL_IMAGE_FORMAT_NOT_SUPPORTED"; break;
        case -11: name = "CL_BUILD_PROGRAM_FAILURE"; break;
        case -12: name = "CL_MAP_FAILURE"; break;
        case -13: name = "CL_MISALIGNED_SUB_BUFFER_OFFSET"; break;
        case -14: name = "CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST"; break;
        case -30: name = "CL_INVALID_VALUE"; break;
        case -31: name = "CL_INVALID_DEVICE_TYPE"; break;
        case -32: name = "CL_INVALID_PLATFORM"; break;
        case -33: name = "CL_INVALID_DEVICE"; break;
        case -34: name = "CL_INVALID_CONTEXT"; break;
        case -35: name = "CL_INVALID_QUEUE_PROPERTIES"; break;
        case -36: name = "CL_INVALID_COMMAND_QUEUE"; break;
        case -37: name = "CL_INVALID_HOST_PTR"; break;
        case -38: name = "CL_INVALID_MEM_OBJECT"; break;
        case -39: name = "CL_INVALID_IMAGE_FORMAT_DESCRIPTOR"; break;
        case -40: name = "CL_INVALID_IMAGE_SIZE"; break;
        case -41: name = "CL_INVALID_SAMPLER"; break;
        case -42: name = "CL_INVALID_BINARY"; break;
        case -43: name = "CL_INVALID_BUILD_OPTIONS"; break;
        case -44: name = "CL_INVALID_PROGRAM"; break;
        case -45: name = "CL_INVALID_PROGRAM_EXECUTABLE"; break;
        case -46: name = "CL_INVALID_KERNEL_NAME"; break;
        case -47: name = "CL_INVALID_KERNEL_DEFINITION"; break;
        case -48: name = "CL_INVALID_KERNEL"; break;
        case -49: name = "CL_INVALID_ARG_INDEX"; break;
        case -50: name = "CL_INVALID_ARG_VALUE"; break;
        case -51: name = "CL_INVALID_ARG_SIZE"; break;
        case -52: name = "CL_INVALID_KERNEL_ARGS"; break;
        case -53: name = "CL_INVALID_WORK_DIMENSION"; break;
        case -54: name = "CL_INVALID_WORK_GROUP_SIZE"; break;
        case -55: name = "CL_INVALID_WORK_ITEM_SIZE"; break;
        case -56: name = "CL_INVALID_GLOBAL_OFFSET"; break;
        case -57: name = "CL_INVALID_EVENT_WAIT_LIST"; break;
        case -58: name = "CL_INVALID_EVENT"; break;
        case -59: name = "CL_INVALID_OPERATION"; break;
        case -60: name = "CL_INVALID_GL_OBJECT"; break;
        case -61: name = "CL_INVALID_BUFFER_SIZE"; break;
        case -62: name = "CL_INVALID_MIP_LEVEL"; break;
        case -63: name = "CL_INVALID_GLOBAL_WORK_SIZE"; break;
        case -64: name = "CL_INVALID_PROPERTY"; break;
        default: name = "Unknown"; break;
    }
    return std::to_string(code) + ":" + name;
}

}  // namespace Sarn
