#pragma once
// Readable names for the cases of a parameterised suite, so ctest lists
// them by name and a case can be rerun by it:
//
//   INSTANTIATE_TEST_SUITE_P(Rows, RowTest, ::testing::ValuesIn(ROWS), testsupport::CaseName());
//
// A case with a `name` field is named by it (letters, digits and
// underscores; anything else becomes an underscore); any other case by its
// index.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <type_traits>

namespace testsupport {

template <class T, class = void>
struct HasNameField : std::false_type {};
template <class T>
struct HasNameField<T, std::void_t<decltype(std::declval<const T&>().name)>> : std::true_type {};

struct CaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        if constexpr (HasNameField<T>::value) {
            std::string name = std::string(info.param.name);
            for (char& c : name)
                if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
            if (!name.empty()) return name;
        }
        return std::to_string(info.index);
    }
};

} // namespace testsupport
