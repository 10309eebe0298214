// describe_tables: reads the descriptions kept beside the declarations of the
// plug-ins' tables (hostapi/described.h) out of their sources and writes them
// as a table for tavtool's reference.
//
//   describe_tables OUT.cpp LIBRARY=TABLE.cpp...
//
// The sources are read as written, not preprocessed: comments, character
// literals and preprocessor lines are skipped, and each argument of
// TAV_DESCRIBED and TAV_DESCRIBING must be string literals, adjacent ones
// joined as the compiler joins them. Anything else there stops the build, as
// does a member described twice, so the table cannot drift from the source.
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One row of the generated table. A row describing a scope itself leaves declaration and raises
// empty.
struct Entry {
    std::string library, scope, declaration, description, raises;
};

// Thrown for every input, parse or output error; main catches it, prints the message and exits
// with status 1.
struct Problem {
    std::string message;
};

// A forward-only scanner over one source text. at_ only advances, so Calls consumes the reader and
// a second call finds nothing.
class Reader {
public:
    Reader(std::string path, std::string text) : path_(std::move(path)), text_(std::move(text)) {}

    // Every TAV_DESCRIBED and TAV_DESCRIBING call, in order: each with its arguments.
    std::vector<std::pair<std::string, std::vector<std::string>>> Calls() {
        std::vector<std::pair<std::string, std::vector<std::string>>> calls;
        bool lineStart = true;
        // lineStart stays true only until the first non-blank character of a line, so '#' counts
        // as a directive only there. Literals and comments are stepped over whole, so a macro name
        // inside them is never taken as a call.
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (c == '\n') {
                lineStart = true;
                ++at_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++at_;
            } else if (lineStart && c == '#') {
                SkipPreprocessorLine();
            } else if (SkipComment()) {
                lineStart = false;
            } else if (c == '"') {
                ReadLiteral();
                lineStart = false;
            } else if (c == '\'') {
                SkipCharacter();
                lineStart = false;
            } else if (IsNameStart(c)) {
                std::string name = ReadName();
                lineStart = false;
                // Names are read whole, so an identifier such as MY_TAV_DESCRIBED is not mistaken
                // for the macro it contains.
                if (name != "TAV_DESCRIBED" && name != "TAV_DESCRIBING") continue;
                SkipSpace();
                if (Peek() != '(') continue;  // the name alone, in a comment's place
                ++at_;
                // at_ now stands just past the opening parenthesis, which is where Arguments
                // expects to start.
                calls.emplace_back(name, Arguments(name));
            } else {
                ++at_;
                lineStart = false;
            }
        }
        return calls;
    }

private:
    // Counts the newlines before the current position, so the message reads "a.cpp:3: ..." for a
    // stop on the third line.
    [[noreturn]] void Fail(const std::string& what) const {
        size_t line = 1;
        for (size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n';
        throw Problem{path_ + ":" + std::to_string(line) + ": " + what};
    }

    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    static bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

    std::string ReadName() {
        size_t start = at_;
        while (at_ < text_.size() && IsNameChar(text_[at_])) ++at_;
        return text_.substr(start, at_ - start);
    }

    bool SkipComment() {
        // A line comment stops before its newline, so Calls still sees that newline and marks the
        // start of the next line.
        if (text_.compare(at_, 2, "//") == 0) {
            while (at_ < text_.size() && text_[at_] != '\n') ++at_;
            return true;
        }
        if (text_.compare(at_, 2, "/*") == 0) {
            size_t end = text_.find("*/", at_ + 2);
            if (end == std::string::npos) Fail("a comment that does not end");
            at_ = end + 2;
            return true;
        }
        return false;
    }

    void SkipSpace() {
        for (;;) {
            char c = Peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') ++at_;
            else if (!SkipComment()) return;
        }
    }

    void SkipPreprocessorLine() {
        while (at_ < text_.size() && text_[at_] != '\n') {
            // A backslash directly before a newline continues the directive, so both are stepped
            // over and the next line is skipped as well.
            if (text_[at_] == '\\' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
            ++at_;
        }
    }

    void SkipCharacter() {
        ++at_;
        while (at_ < text_.size() && text_[at_] != '\'') at_ += text_[at_] == '\\' ? 2 : 1;
        ++at_;
    }

    // One string literal, its escapes read; at_ is on its opening quote.
    std::string ReadLiteral() {
        std::string value;
        ++at_;
        for (;;) {
            if (at_ >= text_.size() || text_[at_] == '\n') Fail("a string literal that does not end");
            char c = text_[at_++];
            if (c == '"') return value;
            if (c != '\\') {
                value += c;
                continue;
            }
            char e = Peek();
            ++at_;
            // Only these escapes are translated. Any other, such as a hex or octal escape, stops
            // the build rather than being copied as the wrong bytes.
            switch (e) {
                case 'n': value += '\n'; break;
                case 't': value += '\t'; break;
                case '\\': value += '\\'; break;
                case '"': value += '"'; break;
                case '\'': value += '\''; break;
                case '?': value += '?'; break;
                default: Fail(std::string("an escape \\") + e + " the reference does not read");
            }
        }
    }

    std::vector<std::string> Arguments(const std::string& macro) {
        std::vector<std::string> arguments;
        for (;;) {
            SkipSpace();
            if (Peek() != '"') Fail(macro + " takes string literals only");
            std::string argument;
            // Adjacent literals join into one argument: "ab" "c" gives abc.
            while (Peek() == '"') {
                argument += ReadLiteral();
                SkipSpace();
            }
            arguments.push_back(argument);
            // Every argument must be followed by ',' or ')', so a name or expression after a
            // literal fails.
            if (Peek() == ')') {
                ++at_;
                return arguments;
            }
            if (Peek() != ',') Fail(macro + " takes string literals only");
            ++at_;
        }
    }

    std::string path_, text_;
    size_t at_ = 0;
};

// Turns one file's calls into rows. TAV_DESCRIBING sets the scope for the TAV_DESCRIBED calls
// after it; with a second argument it also adds a row for the scope itself, at most once per scope
// in this file.
std::vector<Entry> Read(const std::string& library, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Problem{"cannot read " + path};
    std::ostringstream text;
    text << in.rdbuf();
    Reader reader(path, text.str());
    std::vector<Entry> entries;
    bool scoped = false;
    std::string scope;
    std::set<std::string> scopesDescribed;
    for (auto& [macro, arguments] : reader.Calls()) {
        if (macro == "TAV_DESCRIBING") {
            // With one argument it only switches the scope, so a scope already described can be
            // reopened later in the file.
            if (arguments.size() > 2)
                throw Problem{path + ": TAV_DESCRIBING(\"" + arguments[0] + "\") takes a scope and a description"};
            scope = arguments[0];
            scoped = true;
            if (arguments.size() == 2) {
                if (!scopesDescribed.insert(scope).second)
                    throw Problem{path + ": \"" + scope + "\" is described twice"};
                entries.push_back({library, scope, "", arguments[1], ""});
            }
            continue;
        }
        // TAV_DESCRIBED needs exactly a declaration, a description and the exceptions, in that
        // order.
        if (arguments.size() != 3)
            throw Problem{path + ": TAV_DESCRIBED(\"" + arguments[0] +
                          "\") takes a declaration, a description and the exceptions"};
        if (!scoped) throw Problem{path + ": \"" + arguments[0] + "\" is described before any TAV_DESCRIBING"};
        entries.push_back({library, scope, arguments[0], arguments[1], arguments[2]});
    }
    return entries;
}

// Writes text back as a C++ literal that reads as the same bytes. Control and non-ASCII bytes
// become three-digit octal escapes: a newline becomes \012 and the byte 0xC3 becomes \303. Three
// digits are always written, so a digit that follows cannot be taken into the escape.
std::string Literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

// The output path and at least one table are required.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: describe_tables OUT.cpp LIBRARY=TABLE.cpp...\n");
        return 2;
    }
    try {
        std::vector<Entry> entries;
        std::set<std::tuple<std::string, std::string, std::string>> seen;
        // Starts at 2 because argv[1] is the output path.
        for (int i = 2; i < argc; ++i) {
            std::string argument = argv[i];
            // Splits at the first '=', so the library name cannot hold '=' but the path can.
            size_t equals = argument.find('=');
            if (equals == std::string::npos) throw Problem{"not LIBRARY=TABLE.cpp: " + argument};
            for (Entry& e : Read(argument.substr(0, equals), argument.substr(equals + 1))) {
                // Keyed on library, scope and declaration across all files, so one member
                // described in two tables of a library fails. A scope's own row has an empty
                // declaration, so a scope described in two files of one library fails here too.
                if (!seen.insert({e.library, e.scope, e.declaration}).second)
                    throw Problem{e.library + ": \"" + e.declaration + "\" of \"" + e.scope + "\" is described twice"};
                entries.push_back(std::move(e));
            }
        }
        std::ostringstream out;
        out << "// Written by describe_tables from the plug-ins' declaration tables; not to be edited.\n"
               "#include \"descriptions.h\"\n\nnamespace tavtool {\n\nconst Description kDescriptions[] = {\n";
        // Rows keep the order of the arguments, and within each file the order of the source.
        for (const Entry& e : entries)
            out << "    {" << Literal(e.library) << ", " << Literal(e.scope) << ", " << Literal(e.declaration)
                << ",\n     " << Literal(e.description) << ",\n     " << Literal(e.raises) << "},\n";
        out << "};\n\nconst size_t kDescriptionCount = " << entries.size() << ";\n\n}  // namespace tavtool\n";
        // The whole text is built before the file is opened, and a failed open or write shows up
        // in the stream check that follows.
        std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file) throw Problem{std::string("cannot write ") + argv[1]};
    } catch (const Problem& problem) {
        std::fprintf(stderr, "describe_tables: %s\n", problem.message.c_str());
        return 1;
    }
    return 0;
}
