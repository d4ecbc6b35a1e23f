// The scene loader on arbitrary text. Every input gives either a scene or one line of error,
// never both and never neither; a scene that loads is whole (finite goals, one rest value per
// record, its effectors in the rest pose within its reach) and loading it fires no `check`.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/check.hpp"
#include "byte_reader.hpp"
#include "kinematics/kinematics.hpp"
#include "math/vector.hpp"
#include "scene/scene.hpp"

namespace {

int checks_fired = 0;

void count_check(const std::string& message) {
    ++checks_fired;
    std::fprintf(stderr, "check fired: %s\n", message.c_str());
}

bool finite(const Vec3f& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const CheckHandler previous = set_check_handler(&count_check);
    checks_fired = 0;

    const std::string source = "fuzz.json";
    const Scenes::LoadResult result = Scenes::parse_scene(in.rest(), source);
    FUZZ_EXPECT((result.scene == nullptr) != result.error.empty());
    if (!result.error.empty()) {
        FUZZ_EXPECT(result.error.compare(0, source.size(), source) == 0);
        FUZZ_EXPECT(result.error.find('\n') == std::string::npos);
    } else {
        Scenes::Scene& scene = *result.scene;
        FUZZ_EXPECT(!scene.effectors.empty() && scene.effectors.size() == scene.initial_goals.size());
        FUZZ_EXPECT(scene.rest_values.size() == 4 * scene.system->joints.size());
        FUZZ_EXPECT(std::isfinite(scene.reach) && scene.reach >= 0.0f);
        scene.reset();
        for (std::size_t k = 0; k < scene.effectors.size(); ++k) {
            FUZZ_EXPECT(finite(scene.initial_goals[k]));
            const Vec3f position = scene.effectors[k]->get_position();
            FUZZ_EXPECT(finite(position));
            // Single-precision frames drift a little from the exact bound.
            FUZZ_EXPECT(length(position) <= scene.reach * (1.0f + 1e-4f) + 1e-3f);
        }
    }
    FUZZ_EXPECT(checks_fired == 0);
    set_check_handler(previous);
    return 0;
}
