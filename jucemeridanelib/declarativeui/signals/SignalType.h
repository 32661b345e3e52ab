#pragma once
// The nine argument lists that named signals and slots of the UI may have. A signal can only be
// connected to a slot of the same type. Every signal and slot returns nothing.
//
// For each type, SignalTraits<type> gives the signature, the signal class (a
// boost::signals2::signal with the library's defaults: optional-last-value combiner, int groups
// ordered by std::less, boost::function slots, default mutex) and the slot class (a
// std::function of that signature).

#include <functional>
#include <string>

#include <boost/signals2/signal.hpp>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

enum SignalType
{
    e_void_void = 0,           // ()
    e_void_int = 1,            // (int)
    e_void_int_int = 2,        // (int, int)
    e_void_int_float = 3,      // (int, float)
    e_void_string = 4,         // (const std::string&)
    e_void_string_string = 5,  // (const std::string&, const std::string&)
    e_void_string_int = 6,     // (const std::string&, int)
    e_void_double = 7,         // (double)
    e_void_double_double = 8,  // (double, double)
};

constexpr int kNbSignalTypes = 9;

// "e_void_void" ... "e_void_double_double", indexed by type; only for messages.
extern const char* const kSignalTypeNames[kNbSignalTypes];

// The type's name, or "unknown signal type" outside 0..8.
std::string SignalTypeName(int type);

template <int Type>
struct SignalTraits;

#define DUI_SIGNAL_TRAITS(type, ...)                       \
    template <>                                            \
    struct SignalTraits<type>                              \
    {                                                      \
        using Signature = void(__VA_ARGS__);               \
        using Signal = boost::signals2::signal<Signature>; \
        using Slot = std::function<Signature>;             \
    };

DUI_SIGNAL_TRAITS(e_void_void, void)
DUI_SIGNAL_TRAITS(e_void_int, int)
DUI_SIGNAL_TRAITS(e_void_int_int, int, int)
DUI_SIGNAL_TRAITS(e_void_int_float, int, float)
DUI_SIGNAL_TRAITS(e_void_string, const std::string&)
DUI_SIGNAL_TRAITS(e_void_string_string, const std::string&, const std::string&)
DUI_SIGNAL_TRAITS(e_void_string_int, const std::string&, int)
DUI_SIGNAL_TRAITS(e_void_double, double)
DUI_SIGNAL_TRAITS(e_void_double_double, double, double)

#undef DUI_SIGNAL_TRAITS

// Short names for the owners' signal members, e.g. `SignalVoidInt mToggleStateChanged;`.
using SignalVoidVoid = SignalTraits<e_void_void>::Signal;
using SignalVoidInt = SignalTraits<e_void_int>::Signal;
using SignalVoidIntInt = SignalTraits<e_void_int_int>::Signal;
using SignalVoidIntFloat = SignalTraits<e_void_int_float>::Signal;
using SignalVoidString = SignalTraits<e_void_string>::Signal;
using SignalVoidStringString = SignalTraits<e_void_string_string>::Signal;
using SignalVoidStringInt = SignalTraits<e_void_string_int>::Signal;
using SignalVoidDouble = SignalTraits<e_void_double>::Signal;
using SignalVoidDoubleDouble = SignalTraits<e_void_double_double>::Signal;

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
