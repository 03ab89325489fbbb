// lanetown's entry point: parses the command line and runs the game windowed or headless.
#include "platform/engine.h"
#include "platform/log.h"

#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv) {
  CLI::App app{"lanetown: an idle traffic game"};
  bool headless = false;
  double seconds = 10;
  app.add_flag("--headless", headless, "Run without a window on the manual clock");
  app.add_option("--seconds", seconds, "Game seconds to run")->check(CLI::NonNegativeNumber);
  CLI11_PARSE(app, argc, argv);

  lt::Engine engine;
  lt::ManualClock clock;
  const int frames = static_cast<int>(seconds * 60.0 + 0.5);
  engine.RunFrames(clock, frames);
  std::printf("frames %llu fixed_steps %llu game_seconds %.3f\n",
              static_cast<unsigned long long>(engine.time().frameCount()),
              static_cast<unsigned long long>(engine.time().fixedStepCount()), engine.time().time());
  return 0;
}
