#include "app/lab/error_plot.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace App::Lab {

namespace {

constexpr int LOWEST_EXPONENT = -7;
constexpr int MIN_DECADES = 2;
constexpr float CURVE_THICKNESS = 2.0f;
constexpr float TEXT_INSET = 3.0f;

ImU32 colour(unsigned rgb) {
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 0xFF);
}

}  // namespace

LogScale log_scale(const std::vector<float>& errors, float tolerance) {
    float least = tolerance > 0.0f ? tolerance : 1.0f;
    float most = least;
    for (float error : errors) {
        if (!(error > 0.0f) || !std::isfinite(error)) continue;
        least = std::min(least, error);
        most = std::max(most, error);
    }
    LogScale scale;
    scale.low = std::max(LOWEST_EXPONENT, static_cast<int>(std::floor(std::log10(least))) - 1);
    scale.high = std::max(scale.low + MIN_DECADES, static_cast<int>(std::ceil(std::log10(most))));
    return scale;
}

void draw_error_plot(const std::vector<float>& errors, float tolerance, float width, float height, const char* caption) {
    const LogScale scale = log_scale(errors, tolerance);
    if (caption != nullptr) {
        ImGui::TextWrapped("%s, last %zu frames (log)", caption, errors.size());
    } else {
        ImGui::Text("error of the shown method, last %zu frames (log)", errors.size());
    }

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 end(origin.x + width, origin.y + height);
    ImGui::Dummy(ImVec2(width, height));
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(origin, end, ImGui::GetColorU32(ImGuiCol_FrameBg));

    const float decades = static_cast<float>(scale.high - scale.low);
    // Height of an error on the plot; zero and anything below the scale sit on the bottom edge.
    const auto y_of = [&](float error) {
        float exponent = error > 0.0f ? std::log10(error) : static_cast<float>(scale.low);
        exponent = std::clamp(exponent, static_cast<float>(scale.low), static_cast<float>(scale.high));
        return end.y - (exponent - scale.low) / decades * height;
    };
    // A faint line at every decade.
    for (int exponent = scale.low + 1; exponent < scale.high; ++exponent) {
        const float y = end.y - (exponent - scale.low) / decades * height;
        list->AddLine(ImVec2(origin.x, y), ImVec2(end.x, y), ImGui::GetColorU32(ImGuiCol_Border));
    }
    const float tolerance_y = y_of(tolerance);
    list->AddLine(ImVec2(origin.x, tolerance_y), ImVec2(end.x, tolerance_y), colour(ERROR_TOLERANCE_RGB), 1.0f);

    if (errors.size() > 1) {
        std::vector<ImVec2> points;
        points.reserve(errors.size());
        const float step = width / static_cast<float>(errors.size() - 1);
        for (std::size_t i = 0; i < errors.size(); ++i)
            points.emplace_back(origin.x + step * static_cast<float>(i), y_of(errors[i]));
        // Without smoothing each segment is one quad instead of a quad and two feathered edges:
        // the curve changes every frame, and the software renderer pays for every triangle.
        const ImDrawListFlags flags = list->Flags;
        list->Flags &= ~ImDrawListFlags_AntiAliasedLines;
        list->AddPolyline(points.data(), static_cast<int>(points.size()), colour(ERROR_CURVE_RGB), ImDrawFlags_None,
                          CURVE_THICKNESS);
        list->Flags = flags;
    }

    char text[32];
    std::snprintf(text, sizeof text, "1e%d", scale.high);
    list->AddText(ImVec2(origin.x + TEXT_INSET, origin.y + 1.0f), ImGui::GetColorU32(ImGuiCol_Text), text);
    std::snprintf(text, sizeof text, "1e%d", scale.low);
    list->AddText(ImVec2(origin.x + TEXT_INSET, end.y - ImGui::GetTextLineHeight() - 1.0f),
                  ImGui::GetColorU32(ImGuiCol_Text), text);
    std::snprintf(text, sizeof text, "tolerance %g", static_cast<double>(tolerance));
    const ImVec2 size = ImGui::CalcTextSize(text);
    list->AddText(ImVec2(end.x - size.x - TEXT_INSET, tolerance_y - size.y - 1.0f), colour(ERROR_TOLERANCE_RGB), text);
}

}  // namespace App::Lab
