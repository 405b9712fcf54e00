/*
 * Turns C++ source text into tokens and picks out the string literals passed to lookup calls. The
 * lexer drops whitespace, comments and character literals, so the rest of the code sees
 * identifiers, string literals and single punctuation characters. The scan walks that list, and at
 * a lookup name followed by "(" it hands over to the argument collector, which reads to the
 * matching ")" and returns where to go on. Nothing is parsed as C++: calls are recognised by name
 * alone, whatever object they are made on.
 */
#include "TranslationCallScanner.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

struct Token {
    enum Kind { identifier, literal, punctuation } kind;
    std::string text;  // a literal's decoded value
    int line;
};

bool isIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool isLiteralPrefix(std::string_view word) {
    return word == "u8" || word == "u" || word == "U" || word == "L";
}

bool isRawLiteralPrefix(std::string_view word) {
    return word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
}

char decodeEscape(char c) {
    switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case '0': return '\0';
    default: return c;  // \\ \" \' \?
    }
}

class Lexer {
public:
    explicit Lexer(std::string_view source) : src_(source) {}

    std::vector<Token> tokens() {
        std::vector<Token> out;
        while (pos_ < src_.size()) {
            // An empty result means something was skipped; next() still moves pos_ forward on
            // every path, which is what ends this loop.
            if (auto token = next())
                out.push_back(std::move(*token));
        }
        return out;
    }

private:
    // Yields '\0' past the end, so callers can look ahead without checking the size first.
    char peek(std::size_t ahead = 0) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0'; }

    // Line numbers stay right only because pos_ moves through here; the one exception is raw(),
    // which jumps to the end of the source.
    void advance() {
        if (src_[pos_] == '\n')
            ++line_;
        ++pos_;
    }

    std::optional<Token> next() {
        const char c = peek();
        if (c == '/' && (peek(1) == '/' || peek(1) == '*')) {
            skipUntil(peek(1) == '/' ? "\n" : "*/");
            return std::nullopt;
        }
        if (c == '"')
            return quoted('"');
        if (c == '\'') {
            // Read only to step over it: the ')' in tr(')') must not close the argument list.
            quoted('\'');
            return std::nullopt;
        }
        if (isIdentifierChar(c))
            return word();
        const int line = line_;
        advance();
        if (std::isspace(static_cast<unsigned char>(c)))
            return std::nullopt;
        return Token{Token::punctuation, std::string(1, c), line};
    }

    void skipUntil(std::string_view end) {
        const std::size_t found = src_.find(end, pos_ + 2);
        const std::size_t stop = found == std::string_view::npos ? src_.size() : found + end.size();
        while (pos_ < stop)
            advance();
    }

    Token word() {
        const int line = line_;
        const std::size_t start = pos_;
        while (pos_ < src_.size() && isIdentifierChar(peek()))
            advance();
        const std::string_view text = src_.substr(start, pos_ - start);
        // A prefix is made of identifier characters, so it is first read as a word and then told
        // apart by the quote directly behind it.
        if (peek() == '"' && isRawLiteralPrefix(text))
            return raw(line);
        if (peek() == '"' && isLiteralPrefix(text))
            return quoted('"');
        return Token{Token::identifier, std::string(text), line};
    }

    Token quoted(char quote) {
        const int line = line_;
        std::string value;
        advance();
        // A line end also stops the literal, so a stray quote cannot swallow the lines after it.
        while (pos_ < src_.size() && peek() != quote && peek() != '\n') {
            // The backslash and its character are consumed as a pair, so \" does not end the
            // literal.
            if (peek() == '\\' && pos_ + 1 < src_.size()) {
                advance();
                value.push_back(decodeEscape(peek()));
            } else {
                value.push_back(peek());
            }
            advance();
        }
        if (pos_ < src_.size())
            advance();
        return Token{Token::literal, std::move(value), line};
    }

    // R"delim( ... )delim"
    Token raw(int line) {
        advance();
        const std::size_t open = src_.find('(', pos_);
        if (open == std::string_view::npos) {
            pos_ = src_.size();
            return Token{Token::literal, {}, line};
        }
        std::string close = ")";
        // For R"x(a)x" the closing mark becomes )x", so a plain )" inside the text does not end
        // it.
        close.append(src_.substr(pos_, open - pos_)).append("\"");
        const std::size_t end = src_.find(close, open);
        const std::size_t stop = end == std::string_view::npos ? src_.size() : end;
        std::string value(src_.substr(open + 1, stop - open - 1));
        // Without a closing mark, stop is already the end of the source and the sum would run past
        // it.
        while (pos_ < std::min(src_.size(), stop + close.size()))
            advance();
        return Token{Token::literal, std::move(value), line};
    }

    std::string_view src_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

bool isLookup(const Token& token) {
    const auto& names = TranslationCallScanner::lookupFunctions();
    return token.kind == Token::identifier && std::find(names.begin(), names.end(), token.text) != names.end();
}

bool isPunctuation(const Token& token, char c) {
    return token.kind == Token::punctuation && token.text.size() == 1 && token.text[0] == c;
}

// The keys of the argument list that opens at tokens[open]; returns the index past its end.
std::size_t collectArguments(const std::vector<Token>& tokens, std::size_t open,
                             std::vector<TranslationCallScanner::Use>& uses) {
    // The opening parenthesis itself raises this to 1. In tr(f("a"), "b") it goes 1, 2, 1, 0, and
    // both literals are taken as keys.
    int depth = 0;
    bool joining = false;
    std::size_t i = open;
    for (; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.kind == Token::literal) {
            // True only directly after a literal, so uses has a last element here. The joined key
            // keeps the line of its first part.
            if (joining)
                uses.back().key += token.text;
            else
                uses.push_back({token.text, token.line});
            joining = true;
            continue;
        }
        joining = false;
        if (isPunctuation(token, '('))
            ++depth;
        else if (isPunctuation(token, ')') && --depth == 0)
            return i + 1;
    }
    return i;
}

} // namespace

// A helper that translates its argument has to be listed here, or keys passed to it are not
// collected.
const std::vector<std::string>& TranslationCallScanner::lookupFunctions() {
    static const std::vector<std::string> names{"tr",       "tr_",      "translated", "toast", "toastInfo",
                                                "labelled", "required", "showDeleteTodayListEmptyAlert"};
    return names;
}

std::vector<TranslationCallScanner::Use> TranslationCallScanner::scan(std::string_view source) {
    const std::vector<Token> tokens = Lexer(source).tokens();
    std::vector<Use> uses;
    std::size_t i = 0;
    while (i + 1 < tokens.size()) {
        // Going on behind the whole list keeps a lookup nested in another's arguments from being
        // counted twice.
        if (isLookup(tokens[i]) && isPunctuation(tokens[i + 1], '('))
            i = collectArguments(tokens, i + 1, uses);
        else
            ++i;
    }
    return uses;
}
