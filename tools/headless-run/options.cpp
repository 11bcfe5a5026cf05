// SPDX-License-Identifier: GPL-2.0-or-later
// tools/headless-run/options.cpp: the command line of headless-run and its help text.
#include <charconv>
#include <cstdio>

#include "platform/capture/opl_file.h"
#include "platform/capture/video_canvas.h"
#include "platform/capture/video_capture.h"
#include "platform/host/headless/shot_file.h"
#include "platform/machine/machine.h"
#include "platform/process/bounded_read.h"
#include "tools/headless-run/headless_run.h"

namespace headless_run {
namespace {

// A time the virtual clock can reach, in whole milliseconds.
bool parse_ms(std::string_view text, uint64_t& out) {
  // from_chars takes no sign or leading blank for an unsigned type and reports overflow through
  // ec. Comparing end with the end of the text refuses leftovers: "12x" stops at the x. By then
  // out may already hold 12, so callers must not use it after a false return.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() &&
         out <= pc::kClockEndMs;
}

// The most a key script is read of: far more keys than any run could take.
constexpr size_t kMaxKeyScriptBytes = 4u << 20;

// Any file that reads to its end (a pipe too); a folder, one without an end or a read error is
// a fault, with its reason.
bool read_text_file(const std::string& path, std::string& out, std::string& why) {
  std::vector<uint8_t> bytes;
  // The reader fills in why, which the caller puts into its own message; out is left untouched on
  // this path.
  if (pc::read_bounded_file(path, kMaxKeyScriptBytes, bytes, &why) != pc::ReadFault::None)
    return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

// Builds the text from the table it is given, so each binary lists the programs it really has.
std::string help_text(std::span<const Program> programs) {
  std::string names;
  // The separator goes in front of each name but the first, so two programs a and b read "a | b"
  // with nothing trailing.
  for (const Program& p : programs) names += (names.empty() ? "" : " | ") + std::string(p.name);
  if (names.empty()) names = "(none in this build)";
  // Neighbouring literals join into one; only the program names and the clock's end are spliced in
  // at run time. The latter is the same constant that parse_ms tests against, so the stated limit
  // and the enforced one cannot drift apart.
  return "Usage: headless-run PROGRAM [options]\n"
         "Runs a program on the virtual PC with a virtual clock that jumps over every wait,\n"
         "keys from a script, and the screen, trace and sound captured on that clock.\n"
         "Two runs with the same arguments give the same bytes.\n"
         "\n"
         "  PROGRAM               " +
         names +
         "\n"
         "  --keys TEXT           keys to press, in order (syntax below); may repeat\n"
         "  --keys-file FILE      the same, read from a file (line breaks in it are ignored)\n"
         "  --cwd DIR             the program's current directory (where files are written)\n"
         "  --stdout FILE         the program's standard output redirected to FILE, as `> FILE` "
         "would;\n"
         "                        without it, standard output goes to the virtual screen. A "
         "regular\n"
         "                        FILE is replaced only when the run is over (the old one stays "
         "until\n"
         "                        then); a device, pipe or link is written in place\n"
         "  --shot MS:FILE        the screen at virtual time MS (milliseconds since start), as it "
         "stands\n"
         "                        when the clock is about to pass MS; FILE ends in .png "
         "(rendered),\n"
         "                        .txt (the characters as UTF-8, one line a row) or .json (mode, "
         "rows,\n"
         "                        cursor {col,row,visible}, cells as [char, attr] row-major, dac "
         "as 256\n"
         "                        [r,g,b], font: \"standard\" or \"user\"); may repeat. A shot "
         "after the\n"
         "                        program's end shows its last screen\n"
         "  --shot-end FILE       the same, when the program ends; may repeat\n"
         "  --shot-size WxH       PNG shots as a window of WxH (or the web page's canvas of that "
         "size)\n"
         "                        shows them: the largest 4:3 area, enlarged sharp\n"
         "  --trace FILE          JSON lines, one event each with its virtual time \"t\" in ms and "
         "its\n"
         "                        name under \"ev\": mode set, font upload, key read (code), tone\n"
         "                        start/stop (hz), music calls, stdout bytes, file written (name,\n"
         "                        size), exit (status)\n"
         "  --audio FILE.wav      the program's sound (speaker and FM), rendered on the virtual "
         "clock\n"
         "                        (16-bit mono, 44100 Hz)\n"
         "  --opl FILE.vgm        every register write to the FM chip in the run, at its sample, "
         "as VGM\n"
         "                        1.51 for a YM3812 (an OPL2; a YMF262 if the second bank were "
         "used)\n"
         "  --opl FILE.dro        the same in the raw OPL format of DOS emulators (version 2), "
         "to the\n"
         "                        millisecond; both play in chip-music players (adplay)\n"
         "  --record FILE.gif     the screen as an animated GIF: one frame for each refresh at the "
         "mode's own\n"
         "                        rate (70.086 Hz, 720x400 in mode 3; 59.94 Hz, 640x480 in 80x60), "
         "as the\n"
         "                        display shows it (the picture of the last refresh); unchanged "
         "refreshes\n"
         "                        make one longer frame, a changed one stores only its changed "
         "rectangle\n"
         "                        with the colours of the DAC as shown; delays follow the virtual "
         "clock\n"
         "                        within 10 ms, and a change less than 20 ms after the frame "
         "before waits\n"
         "                        for the next refresh (viewers slow shorter frames down). One "
         "canvas:\n"
         "                        with a mode change inside the span it takes the larger width and "
         "the\n"
         "                        larger height (720x480), each picture centred on black. Played "
         "in a\n"
         "                        loop. With --audio, the WAV holds the sound of the same span\n"
         "  --record FILE.mkv     the run as a video with its sound (the samples of --audio): "
         "every\n"
         "                        refresh a picture at its own time, lossless (H.264 4:4:4 RGB) "
         "with FLAC;\n"
         "                        the exact record, to archive or to cut\n"
         "  --record FILE.mp4     the same for sharing, at 60 pictures a second (H.264 4:2:0 and "
         "AAC), each\n"
         "                        the picture the display shows at its time; plays everywhere\n"
         "  --record FILE.webm    the same as VP9 and Opus, for web pages\n"
         "                        A video is shown at 4:3 (the display aspect is in the file); "
         "its frame\n"
         "                        has the size of the span's first refresh, a picture of the "
         "other mode\n"
         "                        scaled into it as a monitor shows it\n"
         "  --record-from MS      the recording starts at virtual time MS (default 0)\n"
         "  --record-to MS        and ends at MS (default: when the run ends)\n"
         "  --record-scale N      each pixel as NxN: 1 or 2 (GIF), 1 to 4 (video); default 1\n"
         "  --record-size WxH     a video's frame of that size, every picture scaled sharp into "
         "it\n"
         "                        (1440x1080: square pixels at 4:3, for uploading)\n"
         "  --max-ms N            stop after N virtual ms (default 600000): message on stderr, "
         "exit\n"
         "                        status 124\n"
         "  -h, --help            this text\n"
         "  --version             the version of headless-run\n"
         "\n"
         "Key syntax: printable characters stand for themselves; <Enter> <Esc> <Bksp> <Tab> <Up>\n"
         "<Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del> <F1>..<F12> <Ctrl-C>\n"
         "<Ctrl-Break> <Ctrl-G> <Ctrl-J> (any <Ctrl-A>..<Ctrl-Z>) <Shift> <Alt> <Space>; @MS "
         "makes\n"
         "the following keys go down at virtual time MS (default: all at time 0, already "
         "waiting);\n"
         "a backslash makes the next character literal (\\@, \\<, \\\\); other UTF-8 characters "
         "are\n"
         "typed as their CP437 code where CP437 has one (as Alt+numpad gives them).\n"
         "Keys go down in order, each at its time, its make codes to port 0x60 and its keystroke\n"
         "(ASCII and scan code) into the BIOS buffer; each comes up 50 ms later (break codes).\n"
         "<Shift> and <Alt> reach port 0x60 only. A script more than 15 keys ahead of the program\n"
         "(the BIOS buffer) holds the rest until the program has emptied the buffer, so "
         "typed-ahead\n"
         "keys are never lost.\n"
         "\n"
         "Times (@MS, --shot, --record-from/-to, --max-ms) go up to " +
         std::to_string(pc::kClockEndMs) +
         " ms, the end of\n"
         "the virtual clock; later ones are refused.\n"
         "\n"
         "Exit status: the program's own; 124 at the time limit; 125 when the program waits for a\n"
         "key and the script has none left (stderr says at what virtual time); 2 for a bad "
         "command\n"
         "line: an option, a key script, an output whose folder is missing or takes no files, or\n"
         "two outputs naming one file (nothing is run, no output is touched); 3 when an output\n"
         "file could not be written after the run (stderr names it; the old file stays).\n"
         "Relative FILE paths are taken from the directory headless-run is started in, not "
         "--cwd.\n";
}

// Works in two stages: the loop reads each argument and checks what can be judged from its value
// alone, then the tests after it compare options with one another. Those have to wait, because
// options may come in any order. Nothing is opened for output here; paths are stored as given, and
// the run makes them absolute later.
std::optional<Options> parse_options(int argc, char** argv, std::string* error) {
  Options options;
  // Declared outside the loop, so the scripts of all --keys and --keys-file options are parsed
  // with this one variable.
  uint64_t key_time_ms = 0;
  // Stores the reason and yields the empty result, so a faulty option can be refused in a single
  // return statement. A caller may pass a null error if it does not want the text.
  auto fail = [&](const std::string& why) -> std::optional<Options> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  // On failure the message is already stored, with the option or file it came from in front.
  // Callers therefore return nullopt themselves; going through fail would overwrite it.
  auto add_keys = [&](std::string_view text, const std::string& where) {
    std::string why;
    if (!pc::parse_key_script(text, options.keys, key_time_ms, &why)) {
      if (error != nullptr) *error = where + ", " + why;
      return false;
    }
    return true;
  };
  // Index 0 is the name of the command itself. The body also advances i when an option takes its
  // value from the next argument.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      // Parsing goes on after --help and --version, so a fault elsewhere on the line is still
      // reported in place of the answer.
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    // Whatever does not start with two dashes is taken as the program name, a single-dash word
    // such as "-x" included. It is not looked up here; the caller does that against its table.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      // A second name is refused rather than replacing the first.
      if (!options.program.empty())
        return fail("one program at a time: '" + options.program + "' and '" + arg + "'");
      options.program = arg;
      continue;
    }
    std::string value;
    // Tells "--keys=" with an empty value from "--keys" whose value is the next argument; value
    // alone is empty in both cases.
    bool have_value = false;
    // Splits at the first equals sign only, so "--keys=a=b" becomes the option --keys with the
    // value "a=b". The value has to be copied out before arg is shortened.
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      have_value = true;
    }
    // Lists the options that take a value. It must agree with the chain of branches below: a
    // branch whose name is absent here cannot be reached, and a name without a branch would be
    // accepted and then ignored.
    static const std::string_view kValued[] = {
        "--keys",         "--keys-file",   "--cwd",    "--stdout",   "--shot",        "--shot-end",
        "--trace",        "--audio",       "--max-ms", "--record",   "--record-from", "--record-to",
        "--record-scale", "--record-size", "--opl",    "--shot-size"};
    bool known = false;
    for (std::string_view name : kValued) known = known || arg == name;
    // Comes before the value is fetched, so a misspelt last option is called unknown rather than
    // told that it wants a value.
    if (!known) return fail("unknown option " + arg + " (see --help)");
    if (!have_value) {
      if (i + 1 >= argc) return fail(arg + " wants a value");
      // Takes the next argument whatever it looks like, even one starting with dashes: "--keys
      // --help" uses "--help" as the key text.
      value = argv[++i];
    }
    // Only --keys may have an empty value. For the other options this also keeps empty paths out,
    // which matters because an empty path later stands for an option that was not given.
    if (value.empty() && arg != "--keys") return fail(arg + " wants a value");
    // Scripts from repeated --keys and --keys-file options are parsed in command-line order. Apart
    // from these and the shots, a repeated option replaces its earlier value.
    if (arg == "--keys") {
      if (!add_keys(value, "--keys")) return std::nullopt;
    } else if (arg == "--keys-file") {
      std::string text, why;
      if (!read_text_file(value, text, why))
        return fail("--keys-file " + value + ": cannot be read (" + why + ")");
      // The file name goes into the message, so that a fault in one of several scripts can be
      // traced to its file.
      if (!add_keys(text, "--keys-file " + value)) return std::nullopt;
    } else if (arg == "--cwd") {
      options.cwd = value;
    } else if (arg == "--stdout") {
      options.stdout_path = value;
    } else if (arg == "--shot" || arg == "--shot-end") {
      Shot shot;
      if (arg == "--shot") {
        // Only the first colon separates time from file, so a path may contain more:
        // "1500:a:b.png" means 1500 ms and "a:b.png".
        const size_t colon = value.find(':');
        uint64_t ms = 0;
        // The npos test has to come first: substr(0, npos) would hand the whole value to parse_ms,
        // and "1500" without a file would pass as a time.
        if (colon == std::string::npos || !parse_ms(std::string_view(value).substr(0, colon), ms)) {
          return fail(
              "--shot wants MS:FILE, MS a whole number of milliseconds the clock reaches: " +
              value);
        }
        // Time 0 is a valid moment, so the shot at the program's end is marked by an unset
        // time_ms, not by a zero.
        shot.time_ms = ms;
        shot.path = value.substr(colon + 1);
      } else {
        shot.path = value;
      }
      // The ending selects the format, so it is settled here, before the program runs, rather than
      // when the shot is written.
      if (!pc::shot_format_for(shot.path))
        return fail(arg + " " + shot.path + ": the file must end in .png, .txt or .json");
      options.shots.push_back(shot);
    } else if (arg == "--shot-size") {
      pc::ShotSize size;
      char end = 0;
      // The third conversion is there to catch leftovers: "640x480" converts 2 items and passes,
      // "640x480p" converts 3 and is refused, "640" converts 1. The bounds are read only after
      // both numbers have been stored, thanks to the short circuit.
      if (std::sscanf(value.c_str(), "%dx%d%c", &size.width, &size.height, &end) != 2 ||
          size.width < 4 || size.height < 3 || size.width > 8192 || size.height > 8192) {
        return fail("--shot-size wants WxH, from 4x3 to 8192x8192: " + value);
      }
      options.shot_size = size;
    } else if (arg == "--trace") {
      options.trace_path = value;
    } else if (arg == "--audio") {
      // The comparison is exact, so an ending in capitals is refused.
      if (!value.ends_with(".wav")) return fail("--audio " + value + ": the file must end in .wav");
      options.audio_path = value;
    } else if (arg == "--opl") {
      // Filled in only because the call needs a place for it; here just the yes or no about the
      // ending counts, and the path is what is kept.
      record::OplFormat format;
      if (!record::opl_format_for(value, format))
        return fail("--opl " + value + ": the file must end in .dro or .vgm");
      options.opl_path = value;
    } else if (arg == "--record") {
      record::Container container;
      // GIF is tested by itself because it is recorded by a different recorder than the video
      // containers, which container_for recognises. The container found is dropped here and
      // determined again from the path when the run is set up.
      if (!value.ends_with(".gif") && !record::container_for(value, container))
        return fail("--record " + value + ": the file must end in .gif, .mkv, .mp4 or .webm");
      options.record_path = value;
    } else if (arg == "--record-from" || arg == "--record-to") {
      uint64_t ms = 0;
      if (!parse_ms(value, ms))
        return fail(arg + " wants a whole number of milliseconds the clock reaches: " + value);
      // An unset record_to_ms means up to the end of the run, whereas the start needs no such
      // state, as its default of 0 is the beginning.
      if (arg == "--record-from")
        options.record_from_ms = ms;
      else
        options.record_to_ms = ms;
    } else if (arg == "--record-scale") {
      // Exactly one digit is accepted, so "02" and "1.5" fail on their size. The lower limit for a
      // GIF cannot be tested yet, since --record may still follow.
      if (value.size() != 1 || value[0] < '1' || value[0] > '4')
        return fail("--record-scale wants 1, 2, 3 or 4 (1 or 2 for a GIF): " + value);
      // Digit characters are consecutive, so '3' - '0' is 3.
      options.record_scale = value[0] - '0';
    } else if (arg == "--record-size") {
      record::FrameSize size;
      std::string why;
      if (!record::parse_frame_size(value, size, &why)) return fail("--record-size " + why);
      // A width of 0 is the mark for no fixed size, and the checks after the loop rely on it.
      options.record_width = size.width;
      options.record_height = size.height;
    } else if (arg == "--max-ms") {
      // Writes straight into the option. A refused value may leave a partial number there, but the
      // whole result is dropped with the return. Without the option the default limit from the
      // struct stays.
      if (!parse_ms(value, options.max_ms)) {
        return fail("--max-ms wants a whole number of milliseconds the clock reaches: " + value);
      }
    }
  }
  // Help and version answers need no program, so the name is demanded only for a real run.
  if (!options.help && !options.version && options.program.empty())
    return fail("no program named (see --help)");
  // Scale, size and start count as given when they differ from their defaults, so "--record-from
  // 0" without --record goes through. The end is tested for being set, so even "--record-to 0"
  // needs a recording.
  if (options.record_path.empty() && (options.record_from_ms != 0 || options.record_to_ms ||
                                      options.record_scale != 1 || options.record_width != 0)) {
    return fail("--record-from, --record-to, --record-scale and --record-size go with --record");
  }
  // False as well when nothing is recorded; the check above has then already made sure that scale
  // and size hold their defaults.
  const bool gif = options.record_path.ends_with(".gif");
  // The value reader let 3 and 4 through for video, so a GIF's lower limit is applied now that the
  // file's kind is known.
  if (gif && options.record_scale > 2)
    return fail("--record-scale wants 1 or 2 for a GIF: " + std::to_string(options.record_scale));
  if (gif && options.record_width != 0) return fail("--record-size is for a video, not a GIF");
  // Both settle the size of a video's frame, so a scale other than 1 together with a fixed size is
  // refused instead of one silently winning.
  if (options.record_width != 0 && options.record_scale != 1)
    return fail("--record-size and --record-scale: one or the other");
  // Equal times are refused too, since the span would be empty: with the default start of 0,
  // "--record-to 0" fails here and "--record-to 1" passes.
  if (options.record_to_ms && *options.record_to_ms <= options.record_from_ms) {
    return fail("--record-to must come after --record-from");
  }
  return options;
}

}  // namespace headless_run
