// The engine's own cost of one frame: 1,000 objects, each with a component
// that does next to nothing every frame. What is measured is the walk over
// the scene, the snapshot of per-frame calls, and the empty tween, routine
// and sweep steps.
#include "platform/Engine.h"

#include <benchmark/benchmark.h>

namespace {

class Spinner : public engine::Behaviour<Spinner> {
public:
    float angle = 0.0f;

protected:
    void update() override { angle += engine().time().deltaTime(); }
};

void buildScene(engine::Engine& e, int objects) {
    // Ten roots of a hundred children each: a tree, not a flat list.
    for (int r = 0; r < objects / 100; ++r) {
        engine::Object& root = e.createObject("root");
        root.addComponent<Spinner>();
        for (int c = 1; c < 100; ++c) root.createChild("child").addComponent<Spinner>();
    }
}

void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine e;
    for (auto _ : state) e.tick(engine::FIXED_STEP);
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameOf1000Objects(benchmark::State& state) {
    engine::Engine e;
    buildScene(e, 1000);
    e.tick(engine::FIXED_STEP); // first-frame calls out of the way
    for (auto _ : state) e.tick(engine::FIXED_STEP);
    state.counters["objects"] = static_cast<double>(e.objectCount());
}
BENCHMARK(BM_FrameOf1000Objects);

} // namespace

