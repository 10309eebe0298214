// tavtool: loads plug-ins into the development host the way the runtime does,
// lists what they register and calls their global methods, and the methods
// of host classes (class extensions included), from a shell; and draws a
// plug-in's control as the host's window shows it. This file reads the
// command line and lists; each other command has a file of its own.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classes/encodings.h"
#include "core/host.h"
#include "invoke/arguments.h"
#include "language/names.h"
#include "registry/registry.h"
#include "child_run.h"
#include "gallery.h"
#include "reference.h"
#include "tool.h"

namespace tavtool {

using tavhost::Host;

// `items` joined by ", ", to go on after text that ends at column `indent`:
// wrapped before column 80, with every further line indented to `indent`.
std::string WrappedList(const std::vector<std::string>& items, size_t indent) {
    // Builds the result one finished line at a time in `text`, while `line` holds the line being
    // filled; the last line is returned without a newline, and an empty `items` gives an empty
    // string.
    std::string text, line;
    for (size_t i = 0; i < items.size(); ++i) {
        // Every item but the last carries its comma, so a wrapped line always ends in a comma and
        // never in a space.
        const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
        // The test counts the space before the item as well. With indent 24, a line of 50
        // characters and the item "UTF-16," (7), 24 + 50 + 1 + 7 = 82, which is at least 80, so
        // the item starts a new line. An item is never split, and one too long for any line goes
        // alone on its own line.
        if (!line.empty() && indent + line.size() + 1 + item.size() >= 80) {
            text += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        // A space goes only between items on the same line, so each new line starts right after
        // its indent.
        if (!line.empty()) line += ' ';
        line += item;
    }
    return text + line;
}

namespace {

// Holds every plug-in loaded in this process, in load order, for the rest of the process; List
// reads it and LoadedPlugins hands it out to the other commands.
std::vector<std::unique_ptr<tavhost::Plugin>> gLoaded;

// Loads and starts one plug-in; false (with a message) when it cannot be loaded.
bool LoadPlugin(const std::string& path, tavhost::Plugin::Scope scope) {
    // Plugin::Load gives null and fills `error` when the library cannot be opened; `scope` is
    // local or global as --global chose.
    std::string error;
    std::unique_ptr<tavhost::Plugin> plugin = tavhost::Plugin::Load(path, &error, scope);
    if (!plugin) {
        std::fprintf(stderr, "tavtool: cannot load %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    // The plug-in is started before it is kept, so every plug-in in `gLoaded` has run its start.
    plugin->Start();
    gLoaded.push_back(std::move(plugin));
    return true;
}

}  // namespace

// Loads the --with plug-ins first, then `named`, all into the one process, and is true only when
// every one of them loaded.
bool LoadPlugins(const Options& options, const std::vector<std::string>& named) {
    bool loaded = true;
    // LoadPlugin comes before `&& loaded` so that a failure does not stop the rest; written the
    // other way round, the first failure would skip every later plug-in.
    for (const std::string& path : options.with) loaded = LoadPlugin(path, options.scope) && loaded;
    for (const std::string& path : named) loaded = LoadPlugin(path, options.scope) && loaded;
    return loaded;
}

// Gives the plug-ins loaded so far, in load order, to the command files, which do not own them.
const std::vector<std::unique_ptr<tavhost::Plugin>>& LoadedPlugins() { return gLoaded; }

// Prints on standard error each registration the registry refused, as collected while the plug-ins
// started.
void PrintRegistrationErrors() {
    for (const std::string& error : tavhost::Registry::Instance().registrationErrors())
        std::fprintf(stderr, "registration error: %s\n", error.c_str());
}

// `mark` and `problemsBefore` are taken from the ledger before a call, so only what that call left
// behind counts. With problemsBefore 2 and three problems recorded, only problems[2] is reported;
// a value made before the mark and still live is not.
bool CheckLedger(uint64_t mark, size_t problemsBefore) {
    tavhost::Ledger& ledger = tavhost::Host::Instance().ledger();
    bool balanced = true;
    // Each value made since `mark` that still holds a reference is one warning, and any one of
    // them makes the result false.
    for (const std::string& live : ledger.LiveSince(mark)) {
        std::fprintf(stderr, "tavtool: warning: still referenced after the call: %s\n", live.c_str());
        balanced = false;
    }
    const auto& problems = ledger.problems();
    for (size_t i = problemsBefore; i < problems.size(); ++i) {
        std::fprintf(stderr, "tavtool: warning: %s\n", problems[i].c_str());
        balanced = false;
    }
    // False means at least one warning was printed.
    return balanced;
}

// Needs "list" and at least one plug-in. Every plug-in that loads is listed even when another
// fails; the exit status then reports the failure.
int List(const Options& options) {
    if (options.operands.size() < 2) return Usage("list needs at least one plug-in");
    Host& host = Host::Instance();
    // The host is reset with the chosen configuration before any plug-in loads, so each plug-in
    // starts against the version, application kind and hidden services asked for.
    host.Reset(options.config);
    // The operands after "list" are the plug-ins named on the command line.
    const bool loaded = LoadPlugins(options, {options.operands.begin() + 1, options.operands.end()});

    std::vector<std::string> listed;
    for (const auto& plugin : gLoaded) {
        // Each plug-in name is listed once: the registry's listing is by name, so a library given
        // twice, or both with --with and by name, would otherwise print the same listing twice.
        if (std::find(listed.begin(), listed.end(), plugin->name()) != listed.end()) continue;
        listed.push_back(plugin->name());
        std::string listing = tavhost::Registry::Instance().Listing(plugin->name());
        // A plug-in that registered nothing still gets a line, so every name given shows up in the
        // output.
        if (listing.empty()) listing = "plugin " + plugin->name() + " registered nothing\n";
        std::fputs(listing.c_str(), stdout);
    }
    // Standard output is flushed before the warnings go to standard error, so that on a shared
    // terminal the listing comes first.
    std::fflush(stdout);
    PrintRegistrationErrors();
    // A plug-in may keep what it made at start for its whole life, so a
    // listing holds against it only what the ledger could not match: releases
    // of values already gone and handles the host never made.
    bool balanced = true;
    for (const std::string& problem : host.ledger().problems()) {
        std::fprintf(stderr, "tavtool: warning: %s\n", problem.c_str());
        balanced = false;
    }
    // The statuses are checked in order: a plug-in that would not load wins over a ledger problem,
    // which wins over a refused registration.
    if (!loaded) return kBadUsage;
    if (!balanced) return kUnbalanced;
    return tavhost::Registry::Instance().registrationErrors().empty() ? kDone : kFailed;
}

namespace {

// #RRGGBB, &cRRGGBB or 0xRRGGBB, in either letter case.
std::optional<uint32_t> ColourFromText(const std::string& text) {
    // Gives the colour as 0xRRGGBB, or nothing when the text has none of the three forms;
    // "&C80FF00" gives 0x80FF00.
    std::string digits;
    // A prefix is taken only when exactly six characters follow it, so "#FFF" and "#FFFFFFF" both
    // match none.
    for (const std::string prefix : {"#", "&c", "0x"})
        if (text.size() == prefix.size() + 6 && tavhost::EqualsNoCase(text.substr(0, prefix.size()), prefix))
            digits = text.substr(prefix.size());
    // Every character is checked to be a hex digit, because strtoul would stop at the first
    // character that is not one and quietly return the part before it.
    if (digits.empty() || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
    // Six hex digits hold at most 0xFFFFFF, so the value always fits in 32 bits.
    return uint32_t(std::strtoul(digits.c_str(), nullptr, 16));
}

void PrintUsage(std::FILE* to) {
    // The default shown is the version of a default-constructed HostConfig; when that reports no
    // version, 0.00 is printed.
    const std::optional<double> version = tavhost::HostConfig{}.version;
    std::vector<std::string> encodings;
    // The TextEncoding line lists the shown name of each known encoding, then the two other forms
    // an argument can take.
    for (size_t i = 0; i < tavhost::kEncodingCount; ++i) encodings.push_back(tavhost::kEncodings[i].shownName);
    encodings.push_back("a numeric code");
    encodings.push_back("or nil");
    // The text after "          TextEncoding  " starts at column 24 (10 spaces, 12 letters, 2
    // spaces), so WrappedList indents its further lines to the same column.
    const size_t column = 24;  // where the descriptions of the argument forms start
    // The arguments follow the order of the placeholders: the encodings, the default version, then
    // five figures from kOffscreenMargin. With a margin of M, the picture is 3M larger each way,
    // the origin is reported at (M, M), the bounds lie at (2M, 2M) and a control that heeds the
    // origin lands at (M, M).
    std::fprintf(to,
                 "usage: tavtool [options] list PLUGIN.so...\n"
                 "       tavtool [options] call PLUGIN.so METHOD [ARG...]\n"
                 "       tavtool [options] call PLUGIN.so CLASS.METHOD INSTANCE [ARG...]\n"
                 "       tavtool [options] call PLUGIN.so CLASS.SHAREDMETHOD [ARG...]\n"
                 "       tavtool [options] call PLUGIN.so CLASS.PROPERTY[=VALUE] [INSTANCE]\n"
                 "       tavtool [options] call PLUGIN.so Application.METHOD [ARG...]\n"
                 "       tavtool [options] draw PLUGIN.so CONTROL [PROPERTY=VALUE...] --out PATH.png\n"
                 "       tavtool [options] gallery libTWFacetKit.so DIR\n"
                 "       tavtool [options] reference DIR [PLUGIN.so...]\n"
                 "\n"
                 "  list  load the plug-ins in order, start them and list what they registered,\n"
                 "        as the host sees it\n"
                 "  call  call a registered global method and print its result; METHOD is a name\n"
                 "        (EncodeBase64) or a full declaration. CLASS.METHOD calls a shared method\n"
                 "        of the class with no instance (StdinQVR.ReadInteger; it reads the tool's\n"
                 "        own standard input) or, when the class has no shared method of that\n"
                 "        name, a method of the class, class extensions included\n"
                 "        (Picture.RotateQVR), on the instance given first. Application.METHOD\n"
                 "        calls it on the program's one application object, which is not given\n"
                 "        (Application names the application class of every kind of host).\n"
                 "        CLASS.PROPERTY reads a property of the instance given (none for a\n"
                 "        shared property, or on Application) through its getter, as a program\n"
                 "        does (EnvironmentQVR.Count new); CLASS.PROPERTY=VALUE sets it through\n"
                 "        its setter, VALUE read as an ARG of its type is, and prints what\n"
                 "        reading it gives then; so does a method with an assigning form, the\n"
                 "        way a program assigns to it (Application.FrontmostQVR=true). Each\n"
                 "        ARG is read as its parameter's type; missing trailing ARGs take the\n"
                 "        declared defaults (a byref parameter without one starts empty). When\n"
                 "        the ARGs are too few for that, the byref parameters are left out,\n"
                 "        each starting empty, and the ARGs go to the others in order\n"
                 "        (ScreenshotStringDisplayQVR 0):\n"
                 "          String        the argument's bytes (UTF-8), hex:DIGITS or file:PATH for\n"
                 "                        raw bytes (no encoding; file:- reads standard input),\n"
                 "                        nil for no string, text:BYTES for bytes that would\n"
                 "                        otherwise look like a prefix or nil\n"
                 "          Text          the argument's characters, as for String\n"
                 "          MemoryBlock   a block holding the bytes written as for String, or nil\n"
                 "          integers      42, -7, &hFF, 0xFF   (Int64 and UInt64 take 64 bits)\n"
                 "          Double/Single 1.5, -2e3\n"
                 "          Boolean       true, false\n"
                 "          Color         &cRRGGBB or an integer\n"
                 "          TextEncoding  %s\n"
                 "          Picture       png:PATH (a PNG with alpha makes a picture with an alpha\n"
                 "                        channel), or nil\n"
                 "          FolderItem    path:PATH (which need not exist), or nil\n"
                 "          Variant       array:TYPE:V1,V2,... an array of TYPE (Int32, Int64, UInt8,\n"
                 "                        Double, Boolean, String, ...), each element read as\n"
                 "                        TYPE; array:TYPE: for none; or nil\n"
                 "          Graphics      graphics:WIDTHxHEIGHT, the graphics object of a new\n"
                 "                        picture of that size, or nil\n"
                 "          other objects new (a new object of the class; its constructor runs),\n"
                 "                        or nil\n"
                 "        A picture result prints as its size (picture 30x20), a memory block as\n"
                 "        its size and bytes in hex (memoryblock of 2 bytes: 6869), another object\n"
                 "        as its class and then each property as   NAME = VALUE, an array as its\n"
                 "        element type and then each element as   (INDEX) = VALUE. After the\n"
                 "        result, each byref parameter prints as NAME = VALUE on a line of its own,\n"
                 "        after an exception too. A string prints in double quotes with its byte\n"
                 "        count and encoding: as its characters when its encoding is UTF-8 or\n"
                 "        converts to UTF-8 (Text too), else (no encoding, or bytes that are no\n"
                 "        text of it) as ASCII. Escaped either way: \\\" and \\\\ for a quote and a\n"
                 "        backslash, \\r \\n \\t, \\xNN for other control bytes and for bytes\n"
                 "        that are no character, \\uNNNN for C1 controls, line and paragraph\n"
                 "        separators and direction controls; so a string is one line.\n"
                 "  draw  make a control the plug-in registered (BevelButton), set its\n"
                 "        properties in order, each VALUE read as the property's type as an ARG\n"
                 "        is (Caption=Save HasMenu=1 Icon=png:icon.png), and write the control as\n"
                 "        the host's window draws it to PATH.png (DISPLAY must be open); before\n"
                 "        drawing, the window does to it what --state, --at, --ticks, --row and\n"
                 "        --menu-open ask; then the events the program heard are printed\n"
                 "        (events: GotFocus, MouseDown(30,11))\n"
                 "  gallery  draw every control of libTWFacetKit in each state and value that\n"
                 "        changes its looks into DIR (made if missing), a PNG each, and write\n"
                 "        DIR/index.html: a grid of them, each with its control, state and the\n"
                 "        property values set, on mid-grey (DISPLAY must be open)\n"
                 "  reference  write an HTML reference of what the plug-ins register to DIR: a\n"
                 "        page per library (its classes, extensions, modules, controls and global\n"
                 "        methods, each member with its declaration, parameters, what it does and\n"
                 "        the exceptions it can raise, and what hosts of other versions register\n"
                 "        instead) and index.html, with a box that filters the members; without\n"
                 "        PLUGIN.so, the seven libraries in the plugins folder beside the tool's\n"
                 "        own folder; as a host of --host-version sees them, and with the\n"
                 "        display open, each control's gallery pictures in DIR/gallery\n"
                 "\n"
                 "options (anywhere before a lone --):\n"
                 "  --host-version V   the version the host reports (default %.2f)\n"
                 "  --no-host-version  the host does not report its version\n"
                 "  --console, --web   the kind of host application (default desktop, which has\n"
                 "                     the display named by DISPLAY open for the plug-in)\n"
                 "  --pixmap           desktop pictures without alpha are GdkPixmaps on the display\n"
                 "  --console-graphics console and web pictures get a graphics object\n"
                 "  --hide SERVICE     the host answers null for SERVICE (repeatable)\n"
                 "  --with PLUGIN.so   load and start that plug-in too, before the one named\n"
                 "                     (repeatable): all of them live in one process\n"
                 "  --fail-alloc N     call: the host runs out of memory during the call, as a\n"
                 "                     runtime does: from the Nth value it makes (string,\n"
                 "                     object, Text, and so blocks, arrays, pictures) on, its\n"
                 "                     services answer nil\n"
                 "  --global           open the plug-ins into the loader's global symbol scope,\n"
                 "                     as some hosts do (default: each in its own local scope)\n"
                 "  --out PATH.png     write a picture result there, its mask beside it as\n"
                 "                     PATH.mask.png (--out - writes the picture alone to\n"
                 "                     standard output)\n"
                 "  --out PATH         write a string or memory-block result's bytes there, as\n"
                 "                     they are, and print only its size; - writes them to\n"
                 "                     standard output, which then carries nothing else (byref\n"
                 "                     values go to standard error)\n"
                 "  --out-self PATH.png  write the instance, as the call left it, there\n"
                 "  --size WxH         draw: the control's size (default its declared size)\n"
                 "  --disabled         draw: the control is disabled\n"
                 "  --state STATES     draw: pressed, hover or focused, or several joined by\n"
                 "                     commas (pressed,focused); repeatable. hover moves the\n"
                 "                     pointer in (mouse enter, then a move), pressed moves it in\n"
                 "                     and presses there (mouse down, not released), focused\n"
                 "                     gives the focus (a control takes it only with\n"
                 "                     AcceptFocus=true)\n"
                 "  --at X,Y           draw: where in the control the pointer is (default its\n"
                 "                     centre); UpDownArrows: the up half above y 12\n"
                 "  --ticks N          draw: the host's tick clock, which starts at 0, goes on N\n"
                 "                     ticks one by one; each tick the control gets its idle time\n"
                 "                     (a ProgressWheel turns every 11), and a pressed one a\n"
                 "                     drag at the pointer a tick of the system's clock later\n"
                 "                     (which the UpDownArrows' repeat reads)\n"
                 "  --background COLOR draw: what lies behind the control (#RRGGBB, &cRRGGBB,\n"
                 "                     0xRRGGBB; default white)\n"
                 "  --offscreen        draw: through the control's offscreen drawing (slot 12)\n"
                 "                     into a picture %d pixels larger each way whose graphics\n"
                 "                     reports the origin (%d, %d); the control's bounds lie at\n"
                 "                     (%d, %d), so a control that takes the origin into\n"
                 "                     account lands at (%d, %d)\n"
                 "  --row TEXT         draw: add a menu row (AddRow); --row - adds a separator\n"
                 "  --menu-open        draw: press a BevelButton with HasMenu=1 or 2 and rows,\n"
                 "                     and write it with its open menu as the display shows it,\n"
                 "                     below it or at its right; the menu is closed after\n"
                 "  --items METHOD     after a list result, print METHOD(1) to METHOD(Count)\n"
                 "                     of it, each as a result (--items Style)\n"
                 "  --time             print the wall and user time of the call itself to\n"
                 "                     standard error\n"
                 "  --argv LIST        run the command in a child process whose command line is\n"
                 "                     the tool's own argv[0] (as the tool was started) followed\n"
                 "                     by the comma-separated LIST, empty items included (\"a,,b\"\n"
                 "                     is a, an empty argument and b; \"\" is one empty argument;\n"
                 "                     no item can hold a comma), so that a plug-in reading the\n"
                 "                     program's arguments sees them; the child's output and exit\n"
                 "                     status are the tool's (128 + N when signal N ends it)\n"
                 "\n"
                 "exit status: 0 done; 1 the call raised an exception, a registration was\n"
                 "refused or --out got no picture, string or memory block; 2 bad usage,\n"
                 "unloadable plug-in, unknown method or property, bad argument, unreadable\n"
                 "or unwritable file; 3 host references leaked or released too often\n",
                 WrappedList(encodings, column).c_str(), version ? *version : 0.0, 3 * kOffscreenMargin,
                 kOffscreenMargin, kOffscreenMargin, 2 * kOffscreenMargin, 2 * kOffscreenMargin, kOffscreenMargin,
                 kOffscreenMargin);
}

}  // namespace

// Returns kBadUsage so that a caller can write `return Usage(...)`; with a null `problem`, only
// the usage text is printed.
int Usage(const char* problem) {
    if (problem) std::fprintf(stderr, "tavtool: %s\n", problem);
    PrintUsage(stderr);
    return kBadUsage;
}

namespace {

// The command with `args` (the arguments after the program's name); `name`
// is the program's name as it was started.
int Run(const std::vector<std::string>& args, const char* name) {
    // Options may come anywhere among the operands until a lone "--"; every argument that does not
    // start with "--" is an operand, so "-" is an operand too.
    Options options;
    bool optionsEnded = false;
    std::optional<std::string> childArguments;  // --argv
    std::vector<std::string> forwarded;         // everything but --argv, for the child
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // Operands are forwarded as well, so that a child run for --argv sees the same command.
        if (optionsEnded || arg.substr(0, 2) != "--") {
            options.operands.emplace_back(arg);
            forwarded.emplace_back(arg);
            continue;
        }
        // Takes the option's value, the argument after it.
        auto value = [&](const char* problem) -> const char* {
            if (++i == args.size()) throw Failure{Usage(problem), std::string()};
            return args[i].c_str();
        };
        // --argv is taken before `optionStart` is set and skips the forwarding below, so the child
        // never gets --argv and cannot start a child of its own; a later --argv replaces an
        // earlier one.
        if (arg == "--argv") {
            childArguments = value("--argv needs a list of arguments");
            continue;
        }
        // Records where the option began, so that the forwarding below copies the option together
        // with any value `value` stepped over.
        const size_t optionStart = i;
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help") {
            // --help ends the run at once with status 0, whatever comes after it, and prints to
            // standard output, unlike the usage printed for an error.
            PrintUsage(stdout);
            return kDone;
        } else if (arg == "--host-version") {
            // The options are read in order and a later one wins: "--no-host-version
            // --host-version 2013.04" leaves the version reported.
            auto version = tavhost::RealFromText(value("--host-version needs a version"));
            if (!version) return Usage("--host-version needs a number such as 2013.04");
            options.config.version = *version;
        } else if (arg == "--no-host-version") {
            options.config.version = std::nullopt;
        } else if (arg == "--console") {
            options.config.app = tavhost::AppKind::Console;
        } else if (arg == "--web") {
            options.config.app = tavhost::AppKind::Web;
        } else if (arg == "--pixmap") {
            options.config.pixmapPictures = true;
        } else if (arg == "--console-graphics") {
            options.config.consoleGraphics = true;
        } else if (arg == "--hide") {
            // Each --hide adds one more service to those the host answers null for.
            options.config.hiddenServices.insert(value("--hide needs a service name"));
        } else if (arg == "--out") {
            options.out = value("--out needs a path");
        } else if (arg == "--out-self") {
            options.outSelf = value("--out-self needs a path");
        } else if (arg == "--time") {
            options.time = true;
        } else if (arg == "--size") {
            const std::string size = value("--size needs WIDTHxHEIGHT");
            int width = 0, height = 0;
            char extra = 0;
            // The trailing %c catches anything after the height: "30x20" converts 2 fields, while
            // "30x20px" converts 3 and is refused.
            if (std::sscanf(size.c_str(), "%dx%d%c", &width, &height, &extra) != 2 || width < 1 || height < 1 ||
                width > 4096 || height > 4096)
                return Usage("--size needs WIDTHxHEIGHT, each from 1 to 4096");
            options.size = std::pair<int32_t, int32_t>{width, height};
        } else if (arg == "--fail-alloc") {
            const std::string nth = value("--fail-alloc needs a number");
            char* end = nullptr;
            // strtoull turns "-1" into the largest value rather than failing, so a leading minus
            // is refused by hand, together with an empty value, trailing characters and 0.
            options.failAllocation = std::strtoull(nth.c_str(), &end, 10);
            if (nth.empty() || *end || nth[0] == '-' || options.failAllocation < 1)
                return Usage("--fail-alloc needs a whole number from 1 on");
        } else if (arg == "--global") {
            options.scope = tavhost::Plugin::Scope::Global;
        } else if (arg == "--with") {
            options.with.push_back(value("--with needs a plug-in"));
        } else if (arg == "--disabled") {
            options.disabled = true;
        } else if (arg == "--state") {
            options.states.push_back(value("--state needs pressed, hover or focused"));
        } else if (arg == "--at") {
            const std::string at = value("--at needs X,Y");
            int x = 0, y = 0;
            char extra = 0;
            // The pointer may lie outside the control, so negative positions are allowed, within
            // 4096 of the origin each way.
            if (std::sscanf(at.c_str(), "%d,%d%c", &x, &y, &extra) != 2 || x < -4096 || y < -4096 || x > 4096 ||
                y > 4096)
                return Usage("--at needs X,Y in the control, such as 6,17");
            options.at = std::pair<int32_t, int32_t>{x, y};
        } else if (arg == "--ticks") {
            const std::string ticks = value("--ticks needs a number");
            char* end = nullptr;
            // The range check keeps the value from 0 to 1000000, so the narrowing to int32_t below
            // cannot overflow.
            const long n = std::strtol(ticks.c_str(), &end, 10);
            if (ticks.empty() || *end || n < 0 || n > 1000000)
                return Usage("--ticks needs a whole number of ticks from 0 to 1000000");
            options.ticks = int32_t(n);
        } else if (arg == "--background") {
            const std::string colour = value("--background needs a colour");
            std::optional<uint32_t> rgb = ColourFromText(colour);
            // The message quotes the text given, so the user sees which colour was refused.
            if (!rgb) return Usage(("--background needs #RRGGBB, &cRRGGBB or 0xRRGGBB, not " + colour).c_str());
            options.background = *rgb;
        } else if (arg == "--offscreen") {
            options.offscreen = true;
        } else if (arg == "--menu-open") {
            options.menuOpen = true;
        } else if (arg == "--row") {
            options.rows.push_back(value("--row needs the row's text (- for a separator)"));
        } else if (arg == "--items") {
            options.items = value("--items needs a method name");
        } else {
            // An unknown option stops the run before any command starts.
            return Usage(("unknown option " + std::string(arg)).c_str());
        }
        // Copies the option and its value, if it took one, from `optionStart` to `i`; a lone "--"
        // is copied too, so that in the child the arguments after it stay operands.
        forwarded.insert(forwarded.end(), args.begin() + optionStart, args.begin() + i + 1);
    }
    // Options alone, with no command, print the usage without a problem line.
    if (options.operands.empty()) return Usage(nullptr);
    if (childArguments) {
        // The child's own argv is the tool's name followed by the --argv items; the tool's
        // arguments travel apart in `forwarded`, which the child reads back in main.
        std::vector<std::string> commandLine{name};
        for (std::string& item : tavtool::SplitList(*childArguments)) commandLine.push_back(std::move(item));
        std::string error;
        // The child's exit status becomes the tool's. When the child cannot be run, no status
        // comes back and `error` says why, which goes to Fail with kFailed.
        if (std::optional<int> status = tavtool::RunInChild(commandLine, forwarded, error)) return *status;
        Fail(error, kFailed);
    }
    // The first operand chooses the command; each command reads its own operands from index 1 on.
    if (options.operands[0] == "list") return List(options);
    if (options.operands[0] == "call") return Call(options);
    if (options.operands[0] == "draw") return Draw(options);
    if (options.operands[0] == "gallery") return Gallery(options);
    if (options.operands[0] == "reference") return Reference(options);
    return Usage(("unknown command " + options.operands[0]).c_str());
}
}  // namespace

}  // namespace tavtool

int main(int argc, char** argv) {
    try {
        // A child started for --argv takes the tool's arguments from its parent.
        if (std::optional<std::vector<std::string>> forwarded = tavtool::TakeForwardedArguments())
            return tavtool::Run(*forwarded, argv[0]);
        // argv[0] is read only when argc is above 0, because with no arguments at all there is no
        // name to take and "tavtool" stands in.
        return tavtool::Run(std::vector<std::string>(argv + 1, argv + argc), argc > 0 ? argv[0] : "tavtool");
    } catch (const tavtool::Failure& failure) {
        // What the command already printed on standard output is flushed before the message goes
        // to standard error, so the two come out in the order they happened.
        std::fflush(stdout);
        // An empty message means the problem was already reported (as by Usage), so only the
        // status is returned.
        if (!failure.message.empty()) std::fprintf(stderr, "tavtool: %s\n", failure.message.c_str());
        return failure.status;
    }
}
