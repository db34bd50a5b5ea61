/*
 * Reads the text of a window definition into a tree of DefinitionObject. Lexer cuts the text into
 * tokens and counts lines; Parser is a recursive descent over them with a single token of
 * lookahead, current_, fetched first by its constructor. Each parsing method leaves the first
 * token it did not use in current_ for its caller. A lexical or grammar error throws through
 * Lexer::fail(), so the caller gets a complete tree or none.
 */
#include "definition_parser.h"

#include <cctype>
#include <charconv>

#include "platform/system/ascii.h"
#include "platform/system/codepage.h"
#include "platform/system/exception.h"

namespace tf {
namespace {

// String and Utf8String are lexed alike but converted differently by Parser::text().
enum class Tok { Ident, Integer, Float, String, Utf8String, Punct, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // identifier, punctuation, number literal or the string's bytes
    int line = 1;
};

// Holds only views, so the text and the source name must outlive it.
class Lexer {
public:
    Lexer(std::string_view text, std::string_view source) : text_(text), source_(source) {}

    [[noreturn]] void fail(int line, const std::string& what) const {
        throw Exception("Error in " + std::string(source_) + " at line " + std::to_string(line) +
                        ": " + what);
    }

    Token next() {
        skipSpaceAndComments();
        Token t;
        t.line = line_;
        // At the end of the text every further call gives End again, so reading past it is
        // harmless.
        if (pos_ >= text_.size())
            return t;
        char c = text_[pos_];
        // Tested before identifiers, which would otherwise swallow the prefix. Skipping four
        // characters leaves pos_ on the quote, where stringBody() expects it.
        if (text_.substr(pos_, 5) == "utf8\"") {
            pos_ += 4;
            t.kind = Tok::Utf8String;
            t.text = stringBody();
        } else if (isIdentStart(c)) {
            t.kind = Tok::Ident;
            // Dots are part of the token, so a qualified name such as A.B arrives as one
            // identifier.
            while (pos_ < text_.size() &&
                   (isIdentStart(text_[pos_]) || isDigit(text_[pos_]) || text_[pos_] == '.'))
                t.text += text_[pos_++];
        } else if (isDigit(c) ||
                   (c == '-' && pos_ + 1 < text_.size() && isDigit(text_[pos_ + 1]))) {
            // A minus gets here only with a digit after it, which leaves "->" to the arrow branch
            // below. There is no exponent form: 1e5 reads as the integer 1 and the identifier e5.
            t.kind = Tok::Integer;
            t.text += text_[pos_++];
            // Takes any number of dots: 1.2.3 becomes one Float token, which value() then refuses
            // because from_chars stops after 1.2.
            while (pos_ < text_.size() && (isDigit(text_[pos_]) || text_[pos_] == '.')) {
                if (text_[pos_] == '.')
                    t.kind = Tok::Float;
                t.text += text_[pos_++];
            }
        } else if (c == '"') {
            t.kind = Tok::String;
            t.text = stringBody();
        } else if (text_.substr(pos_, 2) == "->") {
            t.kind = Tok::Punct;
            t.text = "->";
            pos_ += 2;
        } else if (std::string_view(":{}=@[](),").find(c) != std::string_view::npos) {
            t.kind = Tok::Punct;
            t.text = std::string(1, c);
            ++pos_;
        } else {
            fail(line_, "unexpected character '" + std::string(1, c) + "'");
        }
        return t;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isIdentStart(char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    }

    void skipSpaceAndComments() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            // Only the line feed counts, so a CR LF pair is one line.
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '#') {
                // Stops before the line feed, so that the branch above counts it.
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else {
                return;
            }
        }
    }

    // The bytes between the quotes at pos_, escapes resolved.
    std::string stringBody() {
        ++pos_;  // the opening quote
        std::string bytes;
        while (true) {
            // A string must close on the line it opens on; a line break inside it has to be
            // written as an escape, \x0A.
            if (pos_ >= text_.size() || text_[pos_] == '\n')
                fail(line_, "unterminated string");
            char c = text_[pos_++];
            if (c == '"')
                return bytes;
            if (c != '\\') {
                bytes += c;
                continue;
            }
            if (pos_ >= text_.size())
                fail(line_, "unterminated string");
            char e = text_[pos_++];
            if (e == '"' || e == '\\') {
                // Takes exactly two hex digits: \x41 gives 4 * 16 + 1 = 65, the letter A. With
                // fewer digits it falls through to the error below.
                bytes += e;
            } else if (e == 'x' && pos_ + 1 < text_.size() && hexDigitValue(text_[pos_]) >= 0 &&
                       hexDigitValue(text_[pos_ + 1]) >= 0) {
                bytes += static_cast<char>(hexDigitValue(text_[pos_]) * 16 +
                                           hexDigitValue(text_[pos_ + 1]));
                pos_ += 2;
            } else {
                fail(line_, "unknown escape in string");
            }
        }
    }

    std::string_view text_;
    std::string_view source_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// The reader takes the window and one level of children; a few levels more leave room for
// definitions that nest deeper, while a bound keeps hostile input from exhausting the stack.
constexpr int kMaxDepth = 16;

class Parser {
public:
    Parser(std::string_view text, std::string_view source) : lexer_(text, source) { advance(); }

    DefinitionObject definition() {
        // One object makes up the whole text: none at all is an error, and so is anything after
        // its closing brace.
        if (current_.kind == Tok::End)
            lexer_.fail(current_.line, "the definition is empty");
        std::string name = expectIdent("an object name");
        DefinitionObject root = object(std::move(name));
        if (current_.kind != Tok::End)
            lexer_.fail(current_.line, "text after the end of the definition");
        return root;
    }

private:
    void advance() { current_ = lexer_.next(); }
    bool isPunct(std::string_view p) const {
        return current_.kind == Tok::Punct && current_.text == p;
    }
    void expectPunct(std::string_view p) {
        if (!isPunct(p))
            lexer_.fail(current_.line, "'" + std::string(p) + "' expected");
        advance();
    }
    std::string expectIdent(const char* what) {
        if (current_.kind != Tok::Ident)
            lexer_.fail(current_.line, std::string(what) + " expected");
        // The text must be taken out before advance() overwrites current_.
        std::string text = std::move(current_.text);
        advance();
        return text;
    }

    // After "Name": the rest of "Name: Class { members }".
    DefinitionObject object(std::string name) {
        // The root is level 1, so an object at level 17 is refused. The count is not restored when
        // an error is thrown, because the parser is then abandoned.
        if (++depth_ > kMaxDepth)
            lexer_.fail(current_.line,
                        "nested too deeply (" + std::to_string(kMaxDepth) + " levels at most)");
        DefinitionObject o;
        o.line = current_.line;
        o.name = std::move(name);
        expectPunct(":");
        o.className = expectIdent("a class name");
        expectPunct("{");
        while (!isPunct("}")) {
            if (current_.kind == Tok::End)
                lexer_.fail(current_.line, "'}' expected to close " + o.name);
            // Noted before the name is consumed, so a property carries the line of its name even
            // when its value starts further down.
            int line = current_.line;
            std::string member = expectIdent("a property or an object");
            // The token after the name decides what the member is. The colon is left in place
            // because object() expects to read it itself.
            if (isPunct(":")) {
                o.children.push_back(object(std::move(member)));
            } else if (isPunct("=")) {
                advance();
                o.properties.push_back({std::move(member), value(), line});
            } else if (isPunct("->")) {
                advance();
                o.properties.push_back(
                    {std::move(member), HandlerName{expectIdent("a method name")}, line});
            } else {
                lexer_.fail(current_.line, "'=', '->' or ':' expected after " + member);
            }
        }
        advance();
        --depth_;
        return o;
    }

    std::variant<StoredValue, ComponentReference, HandlerName> value() {
        // A copy, because advance() replaces current_ while the text and line are still needed for
        // conversion and messages.
        Token t = current_;
        switch (t.kind) {
            case Tok::Integer: {
                advance();
                std::int64_t n = 0;
                auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), n);
                // Overflow shows in ec: 9223372036854775808 is one too many for 64 signed bits.
                // The minus sign is part of the text and is read by from_chars.
                if (ec != std::errc() || end != t.text.data() + t.text.size())
                    lexer_.fail(t.line, "number out of range: " + t.text);
                return StoredValue(n);
            }
            case Tok::Float: {
                advance();
                double d = 0;
                // from_chars expects a point as the decimal mark whatever the locale.
                auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), d);
                if (ec != std::errc() || end != t.text.data() + t.text.size())
                    lexer_.fail(t.line, "invalid number: " + t.text);
                return StoredValue(d);
            }
            case Tok::String:
            case Tok::Utf8String:
                return StoredValue(text());
            case Tok::Ident:
                advance();
                // Only these lowercase spellings are booleans; another word, such as clBtnFace,
                // stays an identifier for the property to interpret.
                if (t.text == "true" || t.text == "false")
                    return StoredValue(t.text == "true");
                return StoredValue(StoredIdent{t.text});
            case Tok::Punct:
                // Values that open with punctuation are handled after the switch; the other cases
                // return or throw.
                break;
            case Tok::End:
                lexer_.fail(t.line, "a value expected");
        }
        if (isPunct("@")) {
            advance();
            return ComponentReference{expectIdent("a component name")};
        }
        if (isPunct("[")) {
            advance();
            StoredSet set;
            while (!isPunct("]")) {
                // A comma is required before each member but the first. A trailing one is refused,
                // since [a,] then lacks the member that must follow, while [] is an empty set.
                if (!set.members.empty())
                    expectPunct(",");
                set.members.push_back(expectIdent("a set member"));
            }
            advance();
            return StoredValue(std::move(set));
        }
        if (isPunct("{")) {
            advance();
            if (!isPunct("}"))
                lexer_.fail(current_.line, "only empty collections are supported");
            advance();
            return StoredValue(StoredCollection{});
        }
        if (isPunct("(")) {
            advance();
            StoredStrings list;
            while (!isPunct(")")) {
                // The same comma rule as for sets; () gives an empty list.
                if (!list.lines.empty())
                    expectPunct(",");
                if (current_.kind != Tok::String && current_.kind != Tok::Utf8String)
                    lexer_.fail(current_.line, "a string expected");
                list.lines.push_back(text());
            }
            advance();
            return StoredValue(std::move(list));
        }
        // Reached by punctuation that opens no value, such as a stray comma.
        lexer_.fail(t.line, "a value expected");
    }

    // The current string token as a text of the ANSI code page.
    std::string text() {
        // Moving is fine here, as advance() fills current_ anew at once.
        Token t = std::move(current_);
        advance();
        if (t.kind == Tok::String)
            return t.text;  // a byte string is used as it stands
        return codepage::ansiFromUtf16(codepage::decodeUtf8UpTo3Bytes(t.text));
    }

    Lexer lexer_;
    Token current_;
    int depth_ = 0;
};

}  // namespace

// The parser lives only for this call, so both views need to stay valid no longer than that.
DefinitionObject parseDefinition(std::string_view text, std::string_view source) {
    return Parser(text, source).definition();
}

}  // namespace tf
