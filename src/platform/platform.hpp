#pragma once

// Everything of the platform layer Sarn: windows and their events, the OpenGL context, frame
// timing, the OpenCL probe and the text helpers.

#include "platform/clipboard.hpp"
#include "platform/context.hpp"
#include "platform/events.hpp"
#include "platform/flags.hpp"
#include "platform/frame_base.hpp"
#include "platform/frame_timer.hpp"
#include "platform/geometry.hpp"
#include "platform/input_state.hpp"
#include "platform/message.hpp"
#include "platform/native_window.hpp"
#include "platform/opencl_probe.hpp"
#include "platform/text.hpp"
#include "platform/window_procedure.hpp"
#include "platform/window_style.hpp"
