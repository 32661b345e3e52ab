#pragma once
// The knob-curve factory. A curve tag is a curve name optionally followed by parameters in
// parentheses: linear, X(2), InvX(3), Exp(4), BipolarExp(2), BipolarX(3),
// BipolarVariableCenterInvPow(2,0.3), PotA, EnveloppeTime, MixerTime, StravenTable(Strv50Herz).
//
// Every curve made is kept in a cache keyed by the exact tag text (so "X(3)" and "X(3.0)" are
// two entries) until the process ends; the returned pointers stay valid that long. The cache
// is guarded by its own lock, so curves may be requested from any thread (not the audio
// thread: a first request allocates).

#include "basictools/mapping/IPotardMapping.h"
#include "basictools/mapping/Mapping.h"
#include "basictools/mapping/MappingTags.h"

#include <memory>
#include <string>

namespace Meridane {
namespace MappingTools {

// The shared curve for `tag`. Throws CException:
//  - "Potard Mapping not found " + tag when the name is no curve's;
//  - "Not well formed mapping tag " + tag + ... when its parameters do not read as numbers,
//    or describe a degenerate curve (order <= 0, exponential factor 0, centre outside ]0, 1[,
//    non-finite numbers, or a curve whose map or inverse is not finite somewhere on 0..1, as
//    Exp(89) or BipolarExp(-40) would be), or when a table tag names no table.
// A failed request leaves nothing in the cache.
IPotardMapping* GetPotardMapping(const std::string& tag);

// A new curve for `tag`, owned by the caller and not cached; the same checks and errors as
// GetPotardMapping. For tools that try many tags once each.
std::unique_ptr<IPotardMapping> MakePotardMapping(const std::string& tag);

// The text before the tag's last "(", or the whole tag.
std::string GetMappingName(const std::string& tag);

// Reads "Name(order,center)" / "Name(order)" / "Name" into order and center (defaults 1 and
// 0.5). The closing parenthesis is taken to be the tag's last character. Throws CException
// "Not well formed mapping tag ..." when a number does not read or has text beside it (blanks
// around it are allowed).
void ParseMappingParameters(const std::string& tag, float& order, float& center);

}  // namespace MappingTools
}  // namespace Meridane
