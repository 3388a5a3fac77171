// The console's one state: the screen, how it is shown, where keys come
// from and how pauses are taken. Internal to the console folder.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/renderer.h"
#include "console/screen.h"

namespace console::detail {

enum class Mode { ModelOnly, Terminal, Transcript };

struct State {
  Screen screen;
  Mode mode = Mode::ModelOnly;
  std::unique_ptr<Renderer> renderer;  // none in model-only mode
  std::unique_ptr<KeySource> keys;
  std::optional<std::uint8_t> peeked_key;
  bool direct_video = true;
  std::vector<int> delays;  // recorded in model-only mode
  std::optional<DesqviewVersion> desqview;
  std::function<void(int milliseconds)> sleep;  // the one clock of Delay on a terminal
  std::vector<std::string> error_lines;  // for standard error at the end
};

State& Get();

// Puts the console into `mode`, with a fresh screen (and renderer).
void Reset(Mode mode, std::unique_ptr<KeySource> keys);

// For tests of the terminal and transcript paths: shows the screen through
// `renderer` in `mode`, and takes Delay's pauses through `sleep`.
void UseRendererForTesting(Mode mode, std::unique_ptr<Renderer> renderer,
                           std::function<void(int milliseconds)> sleep);

}  // namespace console::detail
