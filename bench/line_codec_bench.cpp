// What the line's codecs cost the door, apart from the line itself: the translation to
// UTF-8 and the telnet escaping of what the door sends, and the decoding of what a caller
// types, on the door's instructions screen (VARN.ANS: code page 437 art and escape
// sequences) and on one echoed key with its prompt's colour change. A session's echo
// takes about a hundred microseconds of wake-ups and system calls; these show how little
// of it the codecs are, which the session figures alone cannot (their noise is larger).
//
//   line_codec_bench BUILD_DIR [quick]
//
// BUILD_DIR is unused (the codecs are pure); it is taken so that every benchmark program
// is run alike. Prints one "figure<TAB>value<TAB>unit" line per figure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "platform/line/telnet_codec.h"
#include "platform/line/utf8_codec.h"

namespace {

using bench::Report;

// Median over `rounds` of the mean time of one call of `work`, in nanoseconds.
template <typename Work>
double NsPerCall(int rounds, int calls, Work&& work) {
  std::vector<double> means;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) work();
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    means.push_back(spent.count() / calls);
  }
  std::sort(means.begin(), means.end());
  return means[means.size() / 2];
}

// Keeps the compiler from dropping work whose result is not otherwise used.
void Use(const std::string& s) {
  asm volatile("" : : "r"(s.data()) : "memory");
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 2 && std::string(argv[2]) == "quick";
  const int rounds = quick ? 3 : 11;
  std::ifstream in(VARNOK_INSTRUCTIONS_SCREEN, std::ios::binary);
  const std::string screen{std::istreambuf_iterator<char>(in), {}};
  if (screen.empty()) {
    std::fprintf(stderr, "line_codec_bench: cannot read %s\n", VARNOK_INSTRUCTIONS_SCREEN);
    return 1;
  }
  // What the door sends for a refused key at the board's prompt: the key, the bell-less
  // redraw of the prompt's colour and position.
  const std::string echo = "x\x1b[22;40f\x1b[0;30;40m\x1b[0m\x1b[1;37;40m   \x1b[22;40f";
  std::string out;
  out.reserve(4 * screen.size());

  const auto to_utf8 = [&](const std::string& text) {
    return [&] {
      out.clear();
      platform::Cp437ToUtf8Output(text, out);
      Use(out);
    };
  };
  const auto escaped = [&](const std::string& text) {
    return [&] {
      out.clear();
      platform::TelnetEscape(text, out);
      Use(out);
    };
  };
  const auto copied = [&](const std::string& text) {  // what a plain code page 437 line does
    return [&] {
      out.assign(text);
      Use(out);
    };
  };
  const int screen_calls = quick ? 2000 : 20000;
  const int echo_calls = quick ? 200000 : 2000000;
  const auto report = [&](const char* figure, int calls, auto work, double per_unit,
                          const char* unit) {
    Report(figure, NsPerCall(rounds, calls, work) / per_unit, unit);
  };
  report("instructions screen (1.6 KiB) copied as it is", screen_calls, copied(screen), 1000, "us");
  report("instructions screen (1.6 KiB) to UTF-8", screen_calls, to_utf8(screen), 1000, "us");
  report("instructions screen (1.6 KiB) telnet-escaped", screen_calls, escaped(screen), 1000, "us");
  report("one echo's output copied as it is", echo_calls, copied(echo), 1, "ns");
  report("one echo's output to UTF-8", echo_calls, to_utf8(echo), 1, "ns");
  report("one echo's output telnet-escaped", echo_calls, escaped(echo), 1, "ns");

  // A key in: "─" (three bytes) from a UTF-8 caller, and a key behind a telnet NOP as a
  // host that passes the stream on may send it.
  platform::Utf8InputDecoder utf8;
  platform::TelnetDecoder telnet;
  const std::string box = "\xe2\x94\x80";
  const std::string nop_key = "\xff\xf1x";
  const auto decoded = [&](auto& decoder, const std::string& bytes) {
    return [&] {
      out.clear();
      decoder.Decode(bytes, out);
      Use(out);
    };
  };
  report("one key in, UTF-8 decoded", echo_calls, decoded(utf8, box), 1, "ns");
  report("one key in, telnet decoded", echo_calls, decoded(telnet, nop_key), 1, "ns");
  return 0;
}
