#pragma once

#include <string>
#include <string_view>
#include <vector>

// Finds the translation keys that C++ source text names literally: the string literals inside
// the argument list of a call to one of the lookup functions. Adjacent literals count as one
// key, as the compiler joins them; comments and character literals are skipped.
class TranslationCallScanner {
public:
    struct Use {
        std::string key;
        int line = 0;
    };

    // The names through which the application looks texts up (the lookup itself and the
    // helpers that translate the key they are given).
    static const std::vector<std::string>& lookupFunctions();

    static std::vector<Use> scan(std::string_view source);
};
