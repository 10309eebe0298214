// tavtool reference as a user runs it: the pages it writes for the seven
// plug-ins, held against what the host lists for them (tavtool list), read
// as a browser would follow them (every link and picture found), and
// checked for what a reader needs on every member.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "private_display.h"

namespace {

namespace fs = std::filesystem;

// The tool under test comes from the build's TAV_TOOL_PATH; the seven libraries are named as their
// pages are, and each one's plug-in file is <TAV_PLUGIN_DIR>/<name>.so.
const std::string kTool = TAV_TOOL_PATH;
const char* const kLibraries[] = {"qvrpicture", "qvrscreenshot", "qvrtext", "qvrutil",
                                  "qvrprocess", "libTWFacetKit", "libTWNetCodecs"};

std::vector<std::string> Plugins() {
    std::vector<std::string> plugins;
    for (const char* library : kLibraries) plugins.push_back(std::string(TAV_PLUGIN_DIR) + "/" + library + ".so");
    return plugins;
}

using Outcome = tavtest::ProgramOutcome;
using tavtest::RunProgram;

Outcome RunTool(const std::vector<std::string>& args) { return RunProgram(kTool, args); }

// Reads a whole file as bytes; a file that cannot be opened reads as empty text, so searches in it
// then fail.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Text as a reader sees it: the five entities the pages use read back.
std::string Unescape(std::string text) {
    // &amp; is read back last so that an escaped entity is decoded only once. Each search resumes
    // one past the replaced character, so "&amp;amp;" becomes "&amp;", not "&".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::strlen(entity), character);
    return text;
}

// What `tavtool list` shows of one plug-in: its records, each with the
// members under it. Global methods are the record of kind "method" with an
// empty name.
struct Listed {
    std::string kind, name;
    std::vector<std::string> members;  // declarations; a property as "Name as Type"
};

// Reads the listing line by line. A plugin line starts a library; a two-space line with a kind
// starts a record; a two-space "  method " line adds a global method; a four-space line adds a
// member to the latest record. Trailing "  [" flags are cut off declarations, so they compare with
// the pages' text.
std::map<std::string, std::vector<Listed>> ParseListing(const std::string& listing) {
    std::map<std::string, std::vector<Listed>> libraries;
    std::string library;
    std::istringstream lines(listing);
    std::string line;
    auto memberText = [](std::string text) {
        size_t flags = text.find("  [");
        return flags == std::string::npos ? text : text.substr(0, flags);
    };
    const std::regex pluginLine(R"re(^plugin (\S+) \(record version \d+\)$)re");
    const std::regex recordLine(R"re(^  (class|extension|module|control|interface) (\S+)(  \[.*)?$)re");
    const std::regex memberLine(R"re(^    (shared property|shared method|property|method|event|constant) (.*)$)re");
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, pluginLine)) {
            library = m[1];
        } else if (line.rfind("  method ", 0) == 0) {
            std::vector<Listed>& records = libraries[library];
            if (records.empty() || records.back().kind != "method") records.push_back({"method", "", {}});
            records.back().members.push_back(memberText(line.substr(9)));
        } else if (std::regex_match(line, m, recordLine)) {
            // Libraries are keyed by the name on the plugin line, which must also be the name of
            // the library's page.
            libraries[library].push_back({m[1], m[2], {}});
        } else if (std::regex_match(line, m, memberLine)) {
            libraries[library].back().members.push_back(memberText(m[2]));
        }
    }
    return libraries;
}

// A page read back: each section of a record by the name it shows, with the
// declarations shown in it.
struct Section {
    std::string name;
    std::string html;
    std::vector<std::string> declarations;
};

// A section runs from its opening tag to the next closing section tag. Its name is the unescaped
// data-name, and its declarations are every code.decl text inside it, also unescaped.
std::vector<Section> Sections(const std::string& page) {
    std::vector<Section> sections;
    const std::regex start(R"re(<section class="entity" id="[^"]*" data-name="([^"]*)">)re");
    const std::regex declaration(R"re(<code class="decl">([^<]*)</code>)re");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), start); it != std::sregex_iterator(); ++it) {
        size_t begin = it->position(0);
        size_t end = page.find("</section>", begin);
        Section section{Unescape((*it)[1]), page.substr(begin, end - begin), {}};
        for (auto d = std::sregex_iterator(section.html.begin(), section.html.end(), declaration);
             d != std::sregex_iterator(); ++d)
            section.declarations.push_back(Unescape((*d)[1]));
        sections.push_back(section);
    }
    return sections;
}

// Every output the tests check is made once, in SetUpTestSuite: the reference for the current host
// and for host 2012.5, and the listing for each of those two hosts.
class Reference : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The controls' gallery is drawn on a screen of the suite's own.
        screen_ = new tavtest::PrivateDisplay(640, 480);
        // DISPLAY changes only if the private server started; ControlsShowTheirGalleryPictures
        // asserts that it did.
        if (!screen_->name().empty()) setenv("DISPLAY", screen_->name().c_str(), 1);
        // mkdtemp fills in the X's in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/tavreference-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::vector<std::string> args{"reference", dir_ + "/current"};
        for (const std::string& p : Plugins()) args.push_back(p);
        current_ = RunTool(args);
        args = {"--host-version", "2012.5", "reference", dir_ + "/2012.5"};
        for (const std::string& p : Plugins()) args.push_back(p);
        older_ = RunTool(args);
        args = {"list"};
        for (const std::string& p : Plugins()) args.push_back(p);
        listing_ = RunTool(args);
        // Turns {"list", plugins...} into {"--host-version", "2012.5", "list", plugins...}: the
        // first argument is overwritten, and the version and the command are inserted after it.
        args[0] = "--host-version";
        args.insert(args.begin() + 1, {"2012.5", "list"});
        olderListing_ = RunTool(args);
    }
    static void TearDownTestSuite() {
        // The error_code form of remove_all leaves a failed removal unreported rather than
        // throwing it out of teardown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        delete screen_;
        screen_ = nullptr;
    }

    // A library's page for a host: version is "current" or "2012.5", the folder names
    // SetUpTestSuite wrote to.
    static std::string Page(const std::string& version, const std::string& library) {
        return ReadFile(dir_ + "/" + version + "/" + library + ".html");
    }

    static tavtest::PrivateDisplay* screen_;
    static std::string dir_;
    static Outcome current_, older_, listing_, olderListing_;
};

tavtest::PrivateDisplay* Reference::screen_ = nullptr;
std::string Reference::dir_;
Outcome Reference::current_, Reference::older_, Reference::listing_, Reference::olderListing_;

TEST_F(Reference, IsWrittenForEveryLibraryWithoutComplaint) {
    ASSERT_EQ(current_.status, 0) << current_.err;
    ASSERT_EQ(older_.status, 0) << older_.err;
    // Only the current host's run is required to write nothing to standard error.
    EXPECT_EQ(current_.err, "");
    for (const char* library : kLibraries)
        EXPECT_TRUE(fs::exists(dir_ + "/current/" + std::string(library) + ".html")) << library;
    EXPECT_TRUE(fs::exists(dir_ + "/current/index.html"));
}

// Every record and member the host lists is on its library's page, under
// its record, in both hosts; the global methods in a section of their own.
TEST_F(Reference, ShowsEveryMemberTheHostLists) {
    const struct {
        const char* version;
        const Outcome& listing;
    } hosts[] = {{"current", listing_}, {"2012.5", olderListing_}};
    for (const auto& host : hosts) {
        ASSERT_EQ(host.listing.status, 0) << host.listing.err;
        std::map<std::string, std::vector<Listed>> listed = ParseListing(host.listing.out);
        // The listing must yield one entry for each of the seven libraries.
        ASSERT_EQ(listed.size(), std::size(kLibraries)) << host.listing.out;
        size_t members = 0;
        for (const auto& [library, records] : listed) {
            std::vector<Section> sections = Sections(Page(host.version, library));
            for (const Listed& record : records) {
                const Section* shown = nullptr;
                // If several sections have the record's name, the last of them is the one checked.
                for (const Section& s : sections)
                    if (s.name == record.name) shown = &s;
                ASSERT_NE(shown, nullptr)
                    << host.version << " " << library << ": no section for " << record.kind << " " << record.name;
                for (const std::string& member : record.members) {
                    ++members;
                    // Each listed declaration must appear exactly once among its record's
                    // declarations, which fails a member shown twice as well as one missing.
                    EXPECT_EQ(std::count(shown->declarations.begin(), shown->declarations.end(), member), 1)
                        << host.version << " " << library << " " << record.name << ": " << member;
                }
            }
        }
        // A floor on the count, so that a listing that parses into almost nothing cannot pass.
        EXPECT_GT(members, 250u) << host.version;
    }
}

// What a browser follows: every href and src names a file that is there and
// an anchor that file has.
TEST_F(Reference, EveryLinkAndPictureResolves) {
    const fs::path folder = dir_ + "/current";
    std::map<std::string, std::set<std::string>> ids;  // by file, relative to the folder
    const std::regex id(R"re( id="([^"]*)")re");
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".html") pages.push_back(entry.path());
    // The folder must hold exactly one page per library plus index.html.
    ASSERT_EQ(pages.size(), std::size(kLibraries) + 1);
    for (const fs::path& page : pages) {
        const std::string html = ReadFile(page);
        std::set<std::string>& pageIds = ids[page.filename().string()];
        for (auto it = std::sregex_iterator(html.begin(), html.end(), id); it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(pageIds.insert((*it)[1]).second) << page << ": id " << (*it)[1] << " twice";
    }
    const std::regex link(R"re(\b(href|src)="([^"]*)")re");
    std::set<std::string> followed;  // file#anchor
    for (const fs::path& page : pages) {
        const std::string html = ReadFile(page);
        for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it) {
            const std::string target = Unescape((*it)[2]);
            const size_t hash = target.find('#');
            const std::string file = hash == std::string::npos ? target : target.substr(0, hash);
            ASSERT_EQ(target.find("//"), std::string::npos) << page << ": " << target << " leaves the reference";
            // A target that is only "#anchor" refers to the page it appears on.
            const std::string named = file.empty() ? page.filename().string() : file;
            EXPECT_TRUE(fs::is_regular_file(folder / named)) << page << ": " << target;
            if (hash != std::string::npos) {
                EXPECT_EQ(ids[named].count(target.substr(hash + 1)), 1u) << page << ": " << target;
            }
            // Kept as "file#anchor", or as the bare file when there is no anchor; for example,
            // "#m3" on qvrtext.html becomes "qvrtext.html#m3".
            followed.insert(named + target.substr(hash == std::string::npos ? target.size() : hash));
        }
    }
    // Every member is reached from the index.
    const std::regex member(R"re(<div class="member" id="([^"]*)")re");
    size_t members = 0;
    for (const char* library : kLibraries) {
        const std::string html = Page("current", library);
        for (auto it = std::sregex_iterator(html.begin(), html.end(), member); it != std::sregex_iterator(); ++it) {
            // Links are collected from every page, index included, and each member's anchor must
            // be the target of at least one of them.
            EXPECT_EQ(followed.count(std::string(library) + ".html#" + (*it)[1].str()), 1u)
                << library << " " << (*it)[1];
            ++members;
        }
    }
    EXPECT_GT(members, 250u);
}

// Each control the host lists shows its pictures from the gallery, PNG files
// in the reference's own folder.
TEST_F(Reference, ControlsShowTheirGalleryPictures) {
    // The gallery pictures can be drawn only on the private server.
    ASSERT_FALSE(screen_->name().empty()) << "no X server of our own";
    std::vector<Section> sections = Sections(Page("current", "libTWFacetKit"));
    size_t controls = 0, shownPictures = 0;
    std::map<std::string, std::vector<Listed>> listed = ParseListing(listing_.out);
    for (const Listed& record : listed["libTWFacetKit"]) {
        if (record.kind != "control") continue;
        ++controls;
        const Section* shown = nullptr;
        for (const Section& s : sections)
            if (s.name == record.name) shown = &s;
        ASSERT_NE(shown, nullptr) << record.name;
        size_t pictures = 0;
        // Every img in a control's section must point into gallery/, at a file whose first eight
        // bytes are the PNG signature.
        const std::string src = "<img src=\"";
        for (size_t at = shown->html.find(src); at != std::string::npos; at = shown->html.find(src, at + 1)) {
            const std::string file =
                shown->html.substr(at + src.size(), shown->html.find('"', at + src.size()) - at - src.size());
            EXPECT_EQ(file.rfind("gallery/", 0), 0u) << file;
            EXPECT_EQ(ReadFile(dir_ + "/current/" + file).substr(0, 8), "\x89PNG\r\n\x1A\n") << file;
            const size_t alt = shown->html.find(" alt=\"", at);
            // The alt text must start with the control's name followed by ", ".
            EXPECT_EQ(shown->html.compare(alt + 6, record.name.size() + 2, record.name + ", "), 0)
                << record.name << " shows " << file;
            ++pictures;
            ++shownPictures;
        }
        EXPECT_GE(pictures, 1u) << record.name;
    }
    EXPECT_EQ(controls, 8u);
    // Every picture drawn is shown, once.
    EXPECT_EQ(shownPictures,
              size_t(std::distance(fs::directory_iterator(dir_ + "/current/gallery"), fs::directory_iterator())));
}

// Each member and each record says what it does, and what it can raise.
TEST_F(Reference, EveryMemberIsDescribed) {
    // Only members whose markup follows this exact layout match: the member div, a newline, the
    // kind and declaration paragraph, a newline, then the description paragraph. Comparing the
    // matches with a plain count of member divs catches any member laid out otherwise.
    const std::regex member(R"re(<div class="member" id="[^"]*">\n)re"
                            R"re(<p><span class="kind">[^<]*</span> <code class="decl">([^<]*)</code></p>\n)re"
                            R"re(<p class="what">([^<]*)</p>)re");
    const std::regex raises(R"re(<p class="raises">Raises: ([^<]+)\.</p>)re");
    for (const char* library : kLibraries) {
        const std::string html = Page("current", library);
        size_t total = 0, described = 0;
        for (size_t at = html.find("<div class=\"member\""); at != std::string::npos;
             at = html.find("<div class=\"member\"", at + 1))
            ++total;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), member); it != std::sregex_iterator(); ++it) {
            EXPECT_FALSE((*it)[2].str().empty()) << library << ": " << (*it)[1];
            ++described;
        }
        EXPECT_EQ(described, total) << library << ": members without a description";
        // There must be exactly one Raises paragraph per member, ending in a full stop.
        EXPECT_EQ(std::distance(std::sregex_iterator(html.begin(), html.end(), raises), std::sregex_iterator()),
                  std::ptrdiff_t(total))
            << library;
        for (const Section& section : Sections(html)) {
            // An empty name is the section of global methods, which has no heading of its own to
            // describe.
            if (section.name.empty()) continue;  // the global methods
            // Each record's heading must be followed straight away by a description paragraph, and
            // no description in the section may be empty.
            EXPECT_NE(section.html.find("</h2>\n<p class=\"what\">"), std::string::npos)
                << library << " " << section.name;
            EXPECT_EQ(section.html.find("<p class=\"what\"></p>"), std::string::npos) << library << " " << section.name;
        }
    }
}

// Exceptions the members are known to raise, as a program would catch them.
TEST_F(Reference, NamesTheExceptionsAMemberRaises) {
    const struct {
        const char* library;
        const char* declaration;
        const char* raises;
    } cases[] = {
        {"qvrtext", "DrawRotatedTextQVR(Rotation as double, text as string", "UnsupportedOperationException"},
        {"qvrutil", "FSRefQVR as memoryblock", "UnsupportedOperationException"},
        {"qvrutil", "Style(index as integer) as StyleDataQVR", "OutOfBoundsException"},
        {"libTWFacetKit", "List(row As Integer) As String", "OutOfBoundsException"},
        {"libTWNetCodecs", "EncodeBase64(data As String, lineWrap As Integer = 76) As String", "nothing"},
    };
    for (const auto& c : cases) {
        const std::string html = Unescape(Page("current", c.library));
        size_t at = html.find(c.declaration);
        ASSERT_NE(at, std::string::npos) << c.declaration;
        size_t raises = html.find("Raises: ", at);
        ASSERT_NE(raises, std::string::npos);
        EXPECT_NE(html.substr(raises, html.find("</p>", raises) - raises).find(c.raises), std::string::npos)
            << c.declaration;
    }
}

// What hosts of other versions register instead: the RotateQVR default
// below 2011.04, the modules hosts from 2013.0 take in place of extensions
// and global methods, and the Text and Auto methods from 2014.03.
TEST_F(Reference, ShowsWhatDiffersByHostVersion) {
    const struct {
        const char* name;
        const char* version;
        const char* library;
        const char* member;  // where the note stands, as shown
        const char* note;    // what it says, as shown
    } cases[] = {
        {"the old RotateQVR default is listed for old hosts", "current", "qvrpicture",
         "RotateQVR(angle as double, background as color = &cFFFFFF) as picture",
         "Hosts below 2011.04: <code>method of the extension of Picture: RotateQVR(angle as double, background as "
         "color = &cFFFFFF) as picture</code>"},
        {"the new RotateQVR names the one old hosts get instead", "current", "qvrpicture",
         "RotateQVR(extends ref as Picture, angle as double, background as color = &cFFFFFFFF) as picture",
         "Hosts below 2011.04: not registered. In its place: <code>method of the extension of Picture: "
         "RotateQVR(angle as double, background as color = &cFFFFFF) as picture</code>"},
        {"an extension method names its module form", "2012.5", "qvrprocess", "FrontmostQVR as Boolean",
         "Hosts 2013.0 up to 2014.03: <code>method of module ApplicationProcessExtensionQVR: "
         "FrontmostQVR(extends ref as Application) as Boolean</code>; <code>method of module "
         "ApplicationProcessExtensionQVR: FrontmostQVR(extends ref as Application, assigns value as Boolean)</code>"},
        {"a module member names its extension form", "current", "qvrprocess",
         "FrontmostQVR(extends ref as Application, assigns value as Boolean)",
         "Hosts 3000.0 and later: <code>method of the extension of Application: FrontmostQVR as Boolean</code>"},
        {"a global method names its module form", "2012.5", "qvrprocess", "CountProcessesQVR as integer",
         "Hosts 2013.0 up to 2014.03: <code>method of module ProcessGlobalsQVR: CountProcessesQVR as integer</code>"},
        {"a Text method is missing below 2014.03", "current", "qvrutil",
         "GetTextMemoryAddressQVR(s as text) as integer", "Hosts 2013.0 up to 2014.03: not registered."},
        {"an older host lists the Text method it lacks", "2012.5", "qvrutil",
         "GetTextMemoryAddressQVR(s as text) as integer",
         "Hosts 2014.03 up to 3000.0: <code>method of module MainGlobalsQVR: GetTextMemoryAddressQVR(s as text) as "
         "integer</code>"},
    };
    for (const auto& c : cases) {
        const std::string html = Unescape(Page(c.version, c.library));
        // The note has to appear in the member's block, between its exact declaration and the next
        // closing div, in the page with entities read back.
        const size_t at = html.find("<code class=\"decl\">" + std::string(c.member) + "</code>");
        ASSERT_NE(at, std::string::npos) << c.name;
        const size_t end = html.find("</div>", at);
        EXPECT_NE(html.substr(at, end - at).find(c.note), std::string::npos) << c.name << "\n"
                                                                             << html.substr(at, end - at);
    }
    // The 2012.5 host takes the extension as an extension, the current one as a module.
    EXPECT_NE(Page("2012.5", "qvrprocess").find("<h2>Extension of Application</h2>"), std::string::npos);
    EXPECT_NE(Page("current", "qvrprocess").find("<h2>Module ApplicationProcessExtensionQVR</h2>"), std::string::npos);
    EXPECT_EQ(Page("current", "qvrprocess").find("<h2>Extension of Application</h2>"), std::string::npos);
}

// Elements close in the order they open, text carries no bare markup, and
// the index lists every member with the filter box shown only by its script.
TEST_F(Reference, IsWellFormedAndReadsWithoutScript) {
    // Void elements and the doctype never close, so they are not pushed onto the stack of open
    // elements.
    const std::set<std::string> empty = {"meta", "input", "img", "br", "!DOCTYPE"};
    for (const auto& entry : fs::directory_iterator(dir_ + "/current")) {
        if (entry.path().extension() != ".html") continue;
        const std::string html = ReadFile(entry.path());
        EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">", 0), 0u);
        std::vector<std::string> open;
        bool inScript = false;
        for (size_t at = 0; at < html.size(); ++at) {
            // Inside a script, characters are skipped up to the closing tag, which is then handled
            // below like any other tag and pops the script pushed when it opened.
            if (inScript) {
                if (html.compare(at, 9, "</script>") != 0) continue;
                inScript = false;
            }
            if (html[at] == '&') {
                // An & must start one of the five entities and reach its semicolon within six
                // characters; "&quot;" has its semicolon five characters on.
                size_t semicolon = html.find(';', at);
                EXPECT_TRUE(semicolon != std::string::npos && semicolon - at <= 6 &&
                            std::regex_match(html.substr(at, semicolon - at + 1), std::regex("&(amp|lt|gt|quot|#39);")))
                    << entry.path() << " at " << at << ": " << html.substr(at, 12);
                continue;
            }
            // Every tag's closing > is jumped over, so any other > lies in text.
            if (html[at] == '>') ADD_FAILURE() << entry.path() << ": a bare > at " << at;
            if (html[at] != '<') continue;
            size_t close = html.find('>', at);
            ASSERT_NE(close, std::string::npos);
            std::string tag = html.substr(at + 1, close - at - 1);
            // A < before the tag's closing > means the text held a bare <.
            ASSERT_EQ(tag.find('<'), std::string::npos) << entry.path() << ": a bare < at " << at;
            at = close;
            // The tag name ends at a space or a newline; closing tags keep their slash, so
            // "/section" must match the top of the stack.
            std::string name = tag.substr(0, tag.find_first_of(" \n"));
            if (name.empty() || empty.count(name)) continue;
            if (name[0] == '/') {
                ASSERT_FALSE(open.empty()) << entry.path() << ": " << name << " closes nothing";
                ASSERT_EQ(open.back(), name.substr(1)) << entry.path() << " at " << at;
                open.pop_back();
            } else {
                open.push_back(name);
                if (name == "script") inScript = true;
            }
        }
        EXPECT_TRUE(open.empty()) << entry.path() << ": " << (open.empty() ? "" : open.back()) << " left open";
    }
    const std::string index = ReadFile(dir_ + "/current/index.html");
    size_t listed = 0;
    // The index lists one entry for every member div across the seven library pages.
    for (size_t at = index.find("<li data-text="); at != std::string::npos; at = index.find("<li data-text=", at + 1))
        ++listed;
    size_t members = 0;
    for (const char* library : kLibraries) {
        const std::string html = Page("current", library);
        for (size_t at = html.find("<div class=\"member\""); at != std::string::npos;
             at = html.find("<div class=\"member\"", at + 1))
            ++members;
        EXPECT_NE(index.find("<a href=\"" + std::string(library) + ".html\">"), std::string::npos) << library;
    }
    EXPECT_EQ(listed, members);
    EXPECT_NE(index.find("<input id=\"filter\" type=\"search\""), std::string::npos);
    // Some element's tag has to end in a bare hidden attribute just before a closing paragraph
    // tag, while no list item is hidden and nothing uses display:none, so the full list reads
    // without its script.
    EXPECT_NE(index.find("hidden></p>"), std::string::npos) << "the box shows without its script";
    EXPECT_EQ(index.find("<li hidden"), std::string::npos);
    EXPECT_EQ(index.find("display:none"), std::string::npos);
}

// describe_tables, which reads the descriptions out of the tables' sources
// for the tool's build: what it takes, and what stops the build.
TEST(DescribeTables, ReadsTheTablesAsTheCompilerWould) {
    struct Case {
        const char* name;
        const char* source;
        int status;
        std::vector<std::string> written;  // fragments of the table written, in order
        const char* problem;               // a fragment of the complaint
    };
    // The tool writes one entry per description, of the form {"lib", record, declaration,
    // description, raises}; a TAV_DESCRIBING gives the record's own entry with an empty
    // declaration, and an empty record name gives the library's entry. A problem exits with 1.
    const Case cases[] = {
        {"adjacent literals are joined and escapes read",
         "TAV_DESCRIBING(\"Cls\", \"The \" \"class.\")\n"
         "T m[] = {{f, TAV_DESCRIBED(\"Get(x as string = \\\"/\\\") \"\n  \"as string\", \"Gets.\", \"A, B\")}};\n",
         0,
         {R"re({"lib", "Cls", "",)re", R"re("The class.")re",
          R"re({"lib", "Cls", "Get(x as string = \"/\") as string",)re", R"re("Gets.",)re", R"re("A, B"})re"},
         nullptr},
        {"comments, character literals and preprocessor lines are no calls",
         "// TAV_DESCRIBED(\"x\", \"y\", \"z\")\n/* TAV_DESCRIBING(\"q\") */\n"
         "#define TAV_DESCRIBED(declaration, description, raises) declaration\n"
         "char c = '\"'; TAV_DESCRIBING(\"\", \"Lib.\")\n",
         0, {R"re({"lib", "", "",)re", R"re("Lib.")re"}, nullptr},
        {"a declaration that is no literal stops the build", "TAV_DESCRIBING(\"C\")\nTAV_DESCRIBED(kName, \"d\", \"\")\n",
         1, {}, "string literals only"},
        {"a member described twice stops the build",
         "TAV_DESCRIBING(\"C\")\nTAV_DESCRIBED(\"M\", \"d\", \"\") TAV_DESCRIBED(\"M\", \"e\", \"\")\n", 1, {},
         "described twice"},
        {"a member outside any scope stops the build", "TAV_DESCRIBED(\"M\", \"d\", \"\")\n", 1, {},
         "before any TAV_DESCRIBING"},
        {"a missing argument stops the build", "TAV_DESCRIBING(\"C\")\nTAV_DESCRIBED(\"M\", \"d\")\n", 1, {},
         "takes a declaration, a description and the exceptions"},
    };
    char pattern[] = "/tmp/tavdescribe-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    for (const Case& c : cases) {
        { std::ofstream(dir + "/table.cpp", std::ios::binary | std::ios::trunc) << c.source; }
        // Removing the old output keeps a case that writes nothing from reading the previous
        // case's file.
        fs::remove(dir + "/out.cpp");
        Outcome outcome = RunProgram(TAV_DESCRIBE_TABLES_PATH, {dir + "/out.cpp", "lib=" + dir + "/table.cpp"});
        EXPECT_EQ(outcome.status, c.status) << c.name << ": " << outcome.err;
        const std::string written = ReadFile(dir + "/out.cpp");
        size_t at = 0;
        for (const std::string& fragment : c.written) {
            // Fragments are searched in order, each from where the last was found; once one is
            // missing, at becomes npos and the fragments after it fail too.
            at = written.find(fragment, at);
            EXPECT_NE(at, std::string::npos) << c.name << ": " << fragment << "\n" << written;
        }
        if (c.problem) {
            EXPECT_NE(outcome.err.find(c.problem), std::string::npos) << c.name << ": " << outcome.err;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
