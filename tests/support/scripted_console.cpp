/*
 * Plays back the key script, removing each step before its action runs, so an action can queue
 * more.
 */
#include "support/scripted_console.h"

namespace testing_support {

std::string ScriptedConsole::ReadTerminalKey() {
  if (steps_.empty()) return {};
  Step step = std::move(steps_.front());
  steps_.pop_front();
  if (step.action) step.action();
  return step.key;
}

}  // namespace testing_support
