/*
 * Turns the chosen BBS, drop file and installed paths into the settings text a sysop copies, and
 * refuses beforehand the combinations that text could not serve. BbsSettings condenses the options
 * into one Recipe and hands it to a single function per BBS, which joins wrapped explanations with
 * lines that must stay unbroken. CheckBbsTakes has to pass first: the recipes report no errors,
 * treat the last drop file kind as "whatever is left", and put paths into commands without quotes.
 * No state is kept between calls, and the result is returned as a string, not printed.
 */
#include "setup/bbs_settings.h"

#include <algorithm>
#include <string_view>

#include "common/text.h"
#include "setup/checked_text.h"
#include "setup/setup_error.h"

namespace setup {

namespace {

// The values every recipe fills in.
struct Recipe {
  std::string varn10;     // the installed program
  std::string directory;  // the door's directory
  // Picks the socket or the standard-input wording in a recipe, and the drop file's type where the
  // BBS has a field for it.
  DropKind kind;
  bool dorinfo_per_node;  // DORINFO%N.DEF: a file name of each node's own
};

Recipe RecipeFor(const SetupOptions& options, const InstalledPaths& paths) {
  // Both separators count, since the drop file may be a DOS path. With none found name_at is npos,
  // and npos + 1 wraps to 0, so the whole text is the name. Only this last part is tested for a
  // node code: a code in the folder, as in /bbs/node%N/DORINFO1.DEF, leaves the file name the same
  // on every node.
  const size_t name_at = options.drop_file.find_last_of("/\\");
  const std::string_view name = std::string_view(options.drop_file).substr(name_at + 1);
  return {paths.Program("varn10").string(), options.directory.string(), options.drop_kind,
          HasNodeCode(name)};
}

// Pads the label to 29 columns so that the values line up. resize also cuts, so a label may have
// at most 27 characters, and 26 if a blank is to remain before the value. The longest here,
// "Multiple Concurrent Users", has 25: 2 + 25 = 27, which leaves two blanks.
std::string Field(std::string_view name, const std::string& value) {
  std::string line = "  " + std::string(name);
  line.resize(29, ' ');
  return line + value + "\n";
}

// A paragraph of text broken into lines of at most 79 columns (a UTF-8 character takes
// one), at blanks.
std::string Prose(std::string_view text) {
  std::string out, line;
  // Kept beside the line because line.size() counts bytes, which is more than the columns once a
  // character outside ASCII is in it.
  size_t line_columns = 0;
  const auto columns = [](std::string_view word) {
    size_t n = 0;
    // Continuation bytes (10xxxxxx) are not counted, so each character adds one: "ENiGMA½" is 8
    // bytes and 7 columns.
    for (const char c : word) n += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return n;
  };
  for (size_t at = 0; at < text.size();) {
    // For the last word find gives npos, which min turns into the text's end; at then becomes size
    // + 1 and ends the loop.
    const size_t blank = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, blank - at);
    at = blank + 1;
    // A leading blank or two blanks in a row give an empty word. Skipping it reduces any run of
    // blanks to one.
    if (word.empty()) continue;
    // The 1 is the blank that would join the word to the line. At 70 columns a word of 8 makes 79
    // and stays; one of 9 makes 80 and opens a new line. A word longer than 79 columns, such as a
    // long path, is never split: it gets a line to itself and overruns.
    if (!line.empty() && line_columns + 1 + columns(word) > 79) {
      out += line + "\n";
      line.clear();
      line_columns = 0;
    }
    if (!line.empty()) line += ' ', ++line_columns;
    line += word;
    line_columns += columns(word);
  }
  // The last line is still waiting when the loop ends, except when the text held no word at all.
  return line.empty() ? out : out + line + "\n";
}

std::string Synchronet(const Recipe& r) {
  const bool socket = r.kind == DropKind::kDoor32Sys;
  // %# goes out as it is, for the BBS to replace when a node starts the door, so one entry serves
  // every node. This string is used both for the SCFG field and for the cmd= line below, which
  // keeps the two alike.
  const std::string command =
      r.varn10 + " " + r.directory + "/VARN%#.CFG " + (socket ? "NOTELNET CP437" : "FD CP437");
  // The type is held twice, as the name SCFG shows and as the number the type= line takes, and the
  // two must be changed together. DOOR.SYS is the starting value; it is right for what the next
  // tests leave over because CheckBbsTakes lets only three kinds through for this BBS.
  std::string type_name = "DOOR.SYS", type_number = "3";
  if (socket) type_name = "DOOR32.SYS", type_number = "12";
  // The comma makes both assignments one statement, so both depend on the if. DORINFO%N.DEF
  // becomes DORINFO#.DEF with type 4, a fixed DORINFO1.DEF becomes type 10.
  if (r.kind == DropKind::kDorinfoDef)
    type_name = r.dorinfo_per_node ? "DORINFO#.DEF" : "DORINFO1.DEF",
    type_number = r.dorinfo_per_node ? "4" : "10";
  std::string out = Prose(
      "Synchronet: in SCFG, External Programs > Online Programs (Doors) > a section of "
      "yours, add an online program with these fields (the others as they come):");
  out += Field("Name", "Varnok");
  out += Field("Internal Code", "VARNOK");
  out += Field("Start-up Directory", r.directory);
  out += Field("Command Line", command);
  out += Field("Multiple Concurrent Users", "Yes");
  out += Field("Native Executable/Script", "Yes");
  out += Field("I/O Method", socket ? "not Standard (the socket comes in DOOR32.SYS)" : "Standard");
  out += Field("BBS Drop File Type", type_name);
  out += Field("Place Drop File In", "Node Directory");
  out += Prose(std::string("%# is Synchronet's node number: node 1 runs VARN1.CFG. ") +
               (socket ? "Synchronet has done the telnet (its socket carries plain bytes) and "
                         "translates for UTF-8 callers itself: NOTELNET CP437."
                       : "It runs the door on a pseudo-terminal (the door makes it raw itself) "
                         "and translates for UTF-8 callers itself: CP437."));
  // The flags' bits in settings= are Synchronet's own numbers: SCFG writes them.
  out += Prose(
      std::string("The same in ctrl/xtrn.ini, in your section (GAMES here), but for the flags "
                  "(Multiple Concurrent Users, Native Executable/Script") +
      (socket ? "" : ", I/O Method Standard") +
      "): they are bits of a settings= line that SCFG writes. A section pasted without "
      "it makes Varnok a DOS program (\"DOS programs are not supported on this "
      "node\"): make the program in SCFG, or copy the settings= line of a native "
      "multi-user door SCFG made" +
      (socket ? "." : " with standard I/O."));
  // Built from literal lines and not with Prose, which would run the ini lines together into one
  // paragraph.
  out += "  [prog:GAMES:VARNOK]\n  name=Varnok\n  cmd=" + command +
         "\n  startup_dir=" + r.directory + "\n  type=" + type_number + "\n";
  return out;
}

// Does not look at r.kind: CheckBbsTakes accepts only DOOR32.SYS for this BBS. The command stands
// between the Prose calls, not inside one, because a line break at column 79 would spoil it for
// copying.
std::string Maximus(const Recipe& r) {
  return Prose("Maximus NG: a menu option of type door32 whose argument is the command") + "  cd " +
         r.directory + " && exec " + r.varn10 + " " + r.directory + "/VARN1.CFG\n" +
         Prose(
             "Maximus NG runs it through /bin/sh -c in its base directory, hence the cd. For "
             "several nodes put Maximus NG's node-number code in place of the 1, so that node N "
             "reads VARN<N>.CFG. It writes door32.sys (lower case; found in any case) in the "
             "node's temporary directory, which each VARN<N>.CFG names, and passes the caller's "
             "raw telnet stream on a Unix socket: no NOTELNET, and no character-set word (the "
             "door finds a UTF-8 terminal out). Keep _ and % out of the command: Maximus NG "
             "turns _ into a blank and starts its own codes with %.") +
         Prose(
             "Lost keys: Maximus NG 3.04a-r2 reads from the caller's socket while a door32 door "
             "runs (its carrier check takes a byte instead of peeking at it), so now and then a "
             "key the caller types goes to Maximus NG instead of the door. That happens in any "
             "door32 door there, and the door can do nothing about it.");
}

std::string Enigma(const Recipe& r) {
  const bool door32 = r.kind == DropKind::kDoor32Sys;
  // DORINFO is what remains after two tests, which holds because CheckBbsTakes refuses every other
  // kind here. A new kind accepted there needs a case here and in the choice of `where` below.
  const std::string type = door32 ? "DOOR32" : r.kind == DropKind::kDoorSys ? "DOOR" : "DORINFO";
  std::string out =
      Prose(
          "ENiGMA½: a menu entry in your menu file (menu.hjson, or a file it includes), and a "
          "menu item whose action is @menu:doorVarnok:") +
      "  doorVarnok: {\n"
      "    desc: Playing Varnok\n"
      "    module: abracadabra\n"
      "    config: {\n"
      "      name: Varnok\n"
      "      dropFileType: " +
      type + "\n      cmd: " + r.varn10 + "\n      args: [ \"" + r.directory +
      "/VARN{node}.CFG\", \"FD\" ]\n      cwd: " + r.directory +
      "\n"
      "      io: stdio\n"
      "    }\n"
      "  }\n";
  // Finishes the sentence "so --drop-file names that: ", hence each text begins with a path and
  // brings its own full stop.
  std::string where = door32 ? ".../drop/node%N/door32.sys (lower case); DOOR32.SYS only "
                               "describes the caller."
                      : r.kind == DropKind::kDoorSys
                          ? ".../drop/node%N/DOOR.SYS."
                          : ".../drop/node%N/DORINFO%N.DEF, named after the node (DORINFO1.DEF "
                            "... DORINFO0.DEF for node 10, DORINFOa.DEF from 11).";
  out += Prose(
      "{node} is ENiGMA½'s node number: node 1 runs VARN1.CFG. With io: stdio the caller is "
      "on standard input and output, a pseudo-terminal ENiGMA½ has done the telnet for (FD). "
      "ENiGMA½ writes the drop file into <its directory>/drop/node<N>/ and deletes it when "
      "the door ends, so --drop-file names that: " +
      where);
  // The socket variant exists only for DOOR32.SYS, and is offered besides the stdio entry, not in
  // its place. Its two literal lines have the indentation of the config block above, so they fit
  // where args and io stood.
  if (door32)
    out += Prose(
               "Or with io: socket, these two lines in place of args and io: ENiGMA½ then writes "
               "handle -1 into DOOR32.SYS and gives the door a TCP port, which the door connects "
               "to on 127.0.0.1 (plain bytes: the telnet is ENiGMA½'s):") +
           "      args: [ \"" + r.directory +
           "/VARN{node}.CFG\", \"PORT={srvPort}\" ]\n"
           "      io: socket\n";
  return out;
}

// The command of the BBSes that run it through a shell in their own directory.
std::string ChangeAndRun(const Recipe& r, const std::string& config, const std::string& words) {
  // With && the door is not started in the wrong directory when cd fails, and exec puts the door
  // in the shell's place, so no shell stays between it and the BBS. Nothing is quoted: a blank or
  // a shell character in either path would break the line. For /bbs/varnok and VARN%3.CFG the end
  // reads /bbs/varnok/VARN%3.CFG FD TELNETOUT.
  return "cd " + r.directory + " && exec " + r.varn10 + " " + r.directory + "/" + config + " " +
         words;
}

// The node's drop file as the door's configuration names it, for the recipe's text.
std::string FirstNodesDropFile(const SetupOptions& options) {
  // Node 1 is the example because the recipes speak of VARN1.CFG. When DropFileForNode has no
  // result, the path is shown as the sysop gave it, so the sentence still names a file.
  return DropFileForNode(options.drop_file, 1).value_or(options.drop_file);
}

// Takes the options besides the recipe because its text names node 1's drop file, which a Recipe
// does not hold.
std::string Mystic(const Recipe& r, const SetupOptions& options) {
  const bool door32 = r.kind == DropKind::kDoor32Sys;
  // CheckBbsTakes leaves two kinds for this BBS, so what is not DOOR32.SYS is DOOR.SYS. The kind
  // changes the menu command and the wording only; the data line is the same for both.
  const std::string command = door32 ? "D3 (DOOR32.SYS door)" : "DG (DOOR.SYS door)";
  return Prose("Mystic: a menu item with the command " + command + " and as its data") + "  " +
         ChangeAndRun(r, "VARN%3.CFG", "FD TELNETOUT") + "\n" +
         Prose(
             "Mystic runs it through /bin/sh -c in its own directory, hence the cd. %3 is "
             "Mystic's node number (it drops codes it does not know, %N among them): node 1 "
             "runs VARN1.CFG, which names " +
             FirstNodesDropFile(options) +
             ", the drop file Mystic writes for node 1 (found in any case). Mystic runs the "
             "door on the node's terminal, its standard input and output (FD" +
             (door32 ? "; DOOR32.SYS names it as handle 0" : "") +
             "). Its server has taken the telnet out of what the caller types but passes the "
             "door's output on as it is: TELNETOUT makes the door send a 255 as IAC IAC "
             "itself. Keep /DOS out of the paths: Mystic cuts it out of the command.") +
         (door32 ? Prose("Or DG (DOOR.SYS door) with the same data and DOOR.SYS in place of "
                         "door32.sys for --drop-file.")
                 : "");
}

std::string Wwiv(const Recipe& r, const SetupOptions& options) {
  std::string out =
      Prose("WWIV: in wwivconfig, Chains, a chain with these fields (the others as they come):");
  out += Field("Description", "Varnok");
  // %N stands twice, in the configuration's name and in NODE=, and both are left for the BBS to
  // fill in. Dropping the second would not stop the door from starting, only confuse its nodes, so
  // the text below gives the reason for it.
  out += Field("Filename", ChangeAndRun(r, "VARN%N.CFG", "FD NODE=%N"));
  out += Field("Exec Mode", "STDIO");
  out += Field("Launch From", "BBS Root Directory");
  out += Field("Multi User", "Yes");
  out += Prose(
      "WWIV runs it through /bin/bash -c in its own directory, hence the cd. %N is WWIV's node "
      "number: node 1 runs VARN1.CFG, which names " +
      FirstNodesDropFile(options) +
      ", the drop file WWIV writes for node 1 (in lower case; found in any case). NODE=%N tells "
      "the door its node: DORINFO1.DEF and CHAIN.TXT name none, and without it every node would "
      "be node 1 to varnwatch. Exec Mode STDIO runs the door on a pseudo-terminal (the door "
      "makes it raw itself), its standard input and output: FD. Where WWIV allows aliases, "
      "DORINFO1.DEF carries the caller's alias; with another drop file add ALIAS to play under "
      "it as well.");
  // Advice and not a refusal: CheckBbsTakes accepts DOOR32.SYS for this BBS, and the caller can
  // play with it.
  if (r.kind == DropKind::kDoor32Sys)
    out += Prose(
        "WWIV's DOOR32.SYS gives the time left in seconds, which the door takes as minutes: "
        "DORINFO1.DEF, CHAIN.TXT or DOOR.SYS keep the caller's time limit.");
  out += Prose(
      "Good to know: WWIV drops the caller's Ctrl-C and a 255 with the two bytes after it, and "
      "stops reading the door's output the moment the door ends, so the caller does not see "
      "the farewell. Its socket modes do not serve: DOOR32 (Socket) writes comm type 0, a "
      "local run, and Listen Socket Port plays but has the door killed with SIGKILL when the "
      "caller hangs up. Keep to STDIO.");
  return out;
}

// Serves a BBS without a recipe, so it tells what the door expects at its start instead of naming
// menu fields. DOOR32.SYS names the caller's connection itself, so FD is left out; with any other
// kind the caller is taken from standard input and output and FD is added. <N> is for the reader
// to replace.
std::string OtherBbs(const Recipe& r) {
  const bool door32 = r.kind == DropKind::kDoor32Sys;
  return Prose("Any other Linux BBS: have it start, in " + r.directory + ",") + "  " + r.varn10 +
         " " + r.directory + "/VARN<N>.CFG" + (door32 ? "" : " FD") + "\n" +
         Prose(std::string("with its node number for <N>") +
               (door32 ? ": the caller comes on the connection DOOR32.SYS names (add NOTELNET "
                         "when that carries plain bytes, not the caller's telnet)."
                       : " and the caller on standard input and output."));
}

}  // namespace

void CheckBbsTakes(const SetupOptions& options, const InstalledPaths& paths) {
  // Stands before the switch so that it holds for every BBS, kOther included: each recipe puts the
  // program's path into a command.
  CheckCommandLinePath(paths.bin.string(), "The programs' directory");
  const DropKind kind = options.drop_kind;
  const bool door32 = kind == DropKind::kDoor32Sys;
  // The kinds the Synchronet and ENiGMA½ recipes have a branch for. Widening this set without
  // adding branches there would print the settings of the wrong drop file.
  const bool host_file = door32 || kind == DropKind::kDoorSys || kind == DropKind::kDorinfoDef;
  switch (options.bbs) {
    case Bbs::kSynchronet:
      if (!host_file)
        throw SetupError(
            "with Synchronet, --drop-file names DOOR32.SYS (preferred), DOOR.SYS "
            "or DORINFOx.DEF");
      break;
    case Bbs::kEnigma:
      if (!host_file)
        throw SetupError(
            "ENiGMA½ writes DOOR32.SYS (door32.sys), DOOR.SYS or DORINFOx.DEF: "
            "--drop-file names one of them");
      break;
    case Bbs::kMaximus:
      if (!door32) throw SetupError("with Maximus NG, --drop-file names the node's door32.sys");
      // CheckCommandLinePath lets _ pass, so this BBS needs a test of its own, on both paths its
      // command holds: /bbs/varn_ok is refused, /bbs/varn-ok is not.
      for (const std::string& path : {options.directory.string(), paths.bin.string()})
        if (path.find('_') != std::string::npos)
          throw SetupError(path + " holds _, which Maximus NG turns into a blank");
      break;
    case Bbs::kMystic:
      if (!door32 && kind != DropKind::kDoorSys)
        throw SetupError(
            "with Mystic, --drop-file names the node's door32.sys (D3) or DOOR.SYS (DG)");
      // Compared in upper case, so /dos is caught as well. The match may be the start of a longer
      // name: /bbs/dosgames is refused, while /bbs/doors passes.
      for (const std::string& path : {options.directory.string(), paths.bin.string()})
        if (common::ToUpper(path).find("/DOS") != std::string::npos)
          throw SetupError(path + " holds /DOS, which Mystic cuts out of the command");
      break;
    case Bbs::kWwiv:
      // The slash in the pattern asks for the whole file name, so MYDORINFO1.DEF or a name with a
      // node code fails. Letter case does not matter.
      if (kind == DropKind::kDorinfoDef &&
          !common::ToUpper(options.drop_file).ends_with("/DORINFO1.DEF"))
        throw SetupError(
            "WWIV writes dorinfo1.def for every node: --drop-file names DORINFO1.DEF in the "
            "node's directory");
      // host_file does not cover CHAIN.TXT, so that one is recognised by its name.
      if (!host_file && !NamesChainTxt(options.drop_file))
        throw SetupError(
            "WWIV writes DORINFO1.DEF, CHAIN.TXT, DOOR.SYS or DOOR32.SYS: --drop-file names one "
            "of them");
      break;
    // Any kind of drop file passes, since nothing is known of what this BBS writes.
    case Bbs::kOther:
      break;
  }
}

std::string BbsSettings(const SetupOptions& options, const InstalledPaths& paths) {
  const Recipe recipe = RecipeFor(options, paths);
  switch (options.bbs) {
    case Bbs::kSynchronet:
      return Synchronet(recipe);
    case Bbs::kMaximus:
      return Maximus(recipe);
    case Bbs::kEnigma:
      return Enigma(recipe);
    case Bbs::kMystic:
      return Mystic(recipe, options);
    case Bbs::kWwiv:
      return Wwiv(recipe, options);
    // Leaves the switch instead of returning, so the general recipe after it also answers for a
    // value outside the listed ones and every path returns a text.
    case Bbs::kOther:
      break;
  }
  return OtherBbs(recipe);
}

}  // namespace setup
