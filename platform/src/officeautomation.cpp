/*
 * Gives automation values typed accessors and a readable description. Each As... accessor returns
 * the alternative it wants or throws AutomationError built by WrongKind from the wanted kind and
 * DescribeValue, so AsInt on the text "abc" throws with Expected an integer but got "abc".
 */
#include "platform/officeautomation.h"

#include "platform/text.h"

namespace papyrion {

namespace {

[[noreturn]] void WrongKind(const AutomationValue& value, const char* wanted) {
    throw AutomationError("Expected " + std::string(wanted) + " but got " + DescribeValue(value));
}

}  // namespace

bool AutomationValue::AsBool() const {
    if (const auto* b = std::get_if<bool>(&value)) return *b;
    WrongKind(*this, "a boolean");
}

int AutomationValue::AsInt() const {
    if (const auto* i = std::get_if<int>(&value)) return *i;
    WrongKind(*this, "an integer");
}

const std::string& AutomationValue::AsText() const {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    WrongKind(*this, "a text");
}

const AutomationObjectPtr& AutomationValue::AsObject() const {
    // A null object pointer is rejected the same way as a value of another kind.
    if (const auto* o = std::get_if<AutomationObjectPtr>(&value); o != nullptr && *o) return *o;
    WrongKind(*this, "an object");
}

const AutomationValue::Array& AutomationValue::AsArray() const {
    if (const auto* a = std::get_if<Array>(&value)) return *a;
    WrongKind(*this, "an array");
}

// The automation objects compare member, property and argument names through this one function.
bool SameMemberName(std::string_view a, std::string_view b) { return EqualsNoCase(a, b); }

// Empty reads "empty", a null object "nothing", text is quoted and arrays recurse, so an array of
// 1 and "x" reads [1, "x"].
std::string DescribeValue(const AutomationValue& value) {
    struct Describer {
        std::string operator()(std::monostate) const { return "empty"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const AutomationObjectPtr& o) const {
            return o ? o->Describe() : "nothing";
        }
        std::string operator()(const AutomationValue::Array& a) const {
            std::string text = "[";
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (i > 0) text += ", ";
                text += DescribeValue(a[i]);
            }
            return text + "]";
        }
    };
    return std::visit(Describer{}, value.value);
}

}  // namespace papyrion
