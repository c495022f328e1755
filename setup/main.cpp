// varnok-setup: makes a door directory ready for Varnok's first caller and prints the
// BBS's side of the set-up. See setup/run_setup.h and varnok-setup(6).
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/usage.h"
#include "platform/os/clock.h"
#include "setup/run_setup.h"
#include "setup/setup_error.h"
#include "setup/usage.h"

int main(int argc, char** argv) {
  if (const auto answered = common::AnswerHelpOrVersion(argc, argv, "varnok-setup", setup::kUsage))
    return *answered;
  try {
    setup::RunContext context;
    context.paths = setup::PathsBeside(setup::ThisExecutable(argv[0]));
    context.current_directory = std::filesystem::current_path();
    context.today = common::DateText(platform::MakeClockFromEnvironment()->Now());
    context.as_root = geteuid() == 0;
    context.running_as = geteuid();
    const std::vector<std::string> words(argv + 1, argv + argc);
    return setup::RunSetup(words, context, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "varnok-setup: " << e.what() << "\n";
    return 1;
  }
}
