#include "basictools/mapping/MappingTools.h"

#include "basictools/CException.h"
#include "basictools/mapping/PotardMappings.h"
#include "basictools/mapping/StravenPotardMapping.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace Meridane {
namespace MappingTools {

namespace {

using PotardMappingCache = std::map<std::string, std::unique_ptr<IPotardMapping>>;

// Function-local statics: curves may be requested while other static objects are built.
std::mutex& CacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

PotardMappingCache& Cache()
{
    static PotardMappingCache sPotardMappingCache;
    return sPotardMappingCache;
}

std::string NotWellFormedMessage(const std::string& tag)
{
    return "Not well formed mapping tag " + tag +
           " - Expected: Type(Order,Center), where order is a float and type can be " + kMappingX +
           "," + kMappingInvX + "," + kMappingExp + "," + kMappingBipolarExp + "," +
           kMappingBipolarX;
}

[[noreturn]] void ThrowDegenerate(const std::string& tag, const char* reason)
{
    THROW_CEXCEPTION("Not well formed mapping tag " + tag + " - " + reason);
}

void CheckOrder(const std::string& tag, float order)
{
    if (!std::isfinite(order) || order <= 0.0f)
        ThrowDegenerate(tag, "the order must be a positive number");
}

void CheckFactor(const std::string& tag, float factor)
{
    if (!std::isfinite(factor) || factor == 0.0f)
        ThrowDegenerate(tag, "the factor must be a non-zero number");
}

// Every curve is monotonic over the knob, so finite ends and middle mean a finite curve. This
// refuses the parameters that overflow single precision (an exponential factor of 89 and more,
// where e^k is infinite, or a steep negative one, where e^k - 1 rounds to -1 and the inverse of
// the end reaches the logarithm of 0) whatever the curve family.
void CheckFinite(const std::string& tag, const IPotardMapping& curve)
{
    for (const float x : {0.0f, 0.5f, 1.0f})
        if (!std::isfinite(curve.Map(x)) || !std::isfinite(curve.InverseMap(x)))
            ThrowDegenerate(tag, "the curve must stay finite over the whole knob range");
}

// A tag with parameters ends with the parenthesis that closes them: "X(2)junk" is refused.
bool HasTextAfterParameters(const std::string& tag)
{
    return tag.find('(') != std::string::npos && tag.back() != ')';
}

std::unique_ptr<IPotardMapping> MakeCurveOfName(const std::string& tag)
{
    const std::string name = GetMappingName(tag);
    if (name == kMappingStravenTable)
        return std::make_unique<Straven::StravenPotardMapping>(
            tag, Straven::StravenPotardMapping::ParseTag(tag));
    if (HasTextAfterParameters(tag))
        THROW_CEXCEPTION(NotWellFormedMessage(tag));
    if (name == kMappingPotA)
        return std::make_unique<PotAMapping>(tag);
    if (name == kMappingEnveloppeTime)
        return std::make_unique<EnveloppeTimeMapping>(tag);
    if (name == kMappingMixerTime)
        return std::make_unique<MixerTimeMapping>(tag);

    float p = 1.0f;
    float c = 0.5f;
    ParseMappingParameters(tag, p, c);

    if (name == kMappingLinear)
        return std::make_unique<PolynomialPotardMapping>(tag, 1.0f);
    if (name == kMappingX)
    {
        CheckOrder(tag, p);
        return std::make_unique<PolynomialPotardMapping>(tag, p);
    }
    if (name == kMappingInvX)
    {
        CheckOrder(tag, p);
        return std::make_unique<InvPolynomialPotardMapping>(tag, p);
    }
    if (name == kMappingExp)
    {
        CheckFactor(tag, p);
        return std::make_unique<ExponentialPotardMapping>(tag, p);
    }
    if (name == kMappingBipolarExp)
    {
        CheckFactor(tag, p);
        return std::make_unique<BipolarExpPotardMapping>(tag, p);
    }
    if (name == kMappingBipolarX)
    {
        CheckOrder(tag, p);
        return std::make_unique<BipolarPolynomialPotardMapping>(tag, p);
    }
    if (name == kMappingBipolarVariableCenterInvPow)
    {
        CheckOrder(tag, p);
        if (!(c > 0.0f && c < 1.0f))
            ThrowDegenerate(tag, "the center must lie strictly between 0 and 1");
        return std::make_unique<BipolarVariableCenterInvPowPotardMapping>(tag, p, c);
    }
    THROW_CEXCEPTION("Potard Mapping not found " + tag);
}

}  // namespace

std::unique_ptr<IPotardMapping> MakePotardMapping(const std::string& tag)
{
    std::unique_ptr<IPotardMapping> curve = MakeCurveOfName(tag);
    CheckFinite(tag, *curve);
    return curve;
}

IPotardMapping* GetPotardMapping(const std::string& tag)
{
    std::lock_guard<std::mutex> lock(CacheMutex());
    PotardMappingCache& cache = Cache();
    const auto found = cache.find(tag);
    if (found != cache.end())
        return found->second.get();
    std::unique_ptr<IPotardMapping> curve = MakePotardMapping(tag);
    IPotardMapping* result = curve.get();
    cache.emplace(tag, std::move(curve));
    return result;
}

std::string GetMappingName(const std::string& tag)
{
    const std::string::size_type open = tag.rfind('(');
    return open == std::string::npos ? tag : tag.substr(0, open);
}

void ParseMappingParameters(const std::string& tag, float& order, float& center)
{
    const std::string::size_type open = tag.rfind('(');
    if (open == std::string::npos)
    {
        order = 1.0f;
        center = 0.5f;
        return;
    }
    // The closing parenthesis is assumed, not tested: the last character is dropped.
    const std::string::size_type begin = open + 1;
    const std::string inner =
        tag.size() > begin ? tag.substr(begin, tag.size() - 1 - begin) : std::string();
    // Blanks may surround a number; any other text beside it makes the tag malformed.
    const auto number = [](const std::string& text) {
        std::size_t used = 0;
        const float value = std::stof(text, &used);
        if (text.find_first_not_of(" \t", used) != std::string::npos)
            throw std::invalid_argument(text);
        return value;
    };
    try
    {
        const std::string::size_type comma = inner.rfind(',');
        if (comma != std::string::npos)
        {
            order = number(inner.substr(0, comma));
            center = number(inner.substr(comma + 1));
        }
        else
        {
            order = number(inner);
            center = 0.5f;
        }
    }
    catch (const std::logic_error&)
    {
        THROW_CEXCEPTION(NotWellFormedMessage(tag));
    }
}

}  // namespace MappingTools
}  // namespace Meridane
