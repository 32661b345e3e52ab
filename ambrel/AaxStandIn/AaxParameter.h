/*
 * Holds each parameter as one atomic normalised double and derives the rest on request: the taper
 * turns it into a real value, the display delegate turns that into text, and GetPacketValue packs
 * it into 32 bits. The real value is not stored, so rounding in a taper does not alter what
 * GetNormalizedValue returns. A parameter clones the delegates it is given, so the caller's own
 * may be temporaries. The number of steps and the type are only kept for callers and play no part
 * in the conversions.
 */
#pragma once
// Parameters of the AAX-style interface: the host-facing parameter face, bool and float
// parameters over a taper delegate (normalised <-> real value) and a display delegate (real
// value -> text), and the parameter manager that owns them by id.
//
// Threads: a parameter's normalised value is atomic; the manager is filled in EffectInit and
// only read afterwards.

#include "AaxTypes.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Aax {

// The two conversions have to mirror each other: a parameter turns its default into a normalised
// value with one and reads its real value back with the other. Clone returns a new object that the
// caller owns.
template <typename T>
class AAX_ITaperDelegate
{
public:
    virtual ~AAX_ITaperDelegate() = default;
    virtual AAX_ITaperDelegate* Clone() const = 0;
    virtual T NormalizedToReal(double inNormalized) const = 0;
    virtual double RealToNormalized(T inReal) const = 0;
};

// Works one way only: there is no conversion from text back to a value.
template <typename T>
class AAX_IDisplayDelegate
{
public:
    virtual ~AAX_IDisplayDelegate() = default;
    virtual AAX_IDisplayDelegate* Clone() const = 0;
    virtual std::string ValueToString(T inValue) const = 0;
};

template <typename T>
class AAX_CBinaryTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
    AAX_ITaperDelegate<T>* Clone() const override { return new AAX_CBinaryTaperDelegate(*this); }
    // The switch point belongs to the upper half: 0.5 gives true, 0.49 gives false.
    T NormalizedToReal(double inNormalized) const override { return inNormalized >= 0.5; }
    double RealToNormalized(T inReal) const override { return inReal ? 1.0 : 0.0; }
};

// Linear from inMin to inMax; RealPrecision 0 keeps the real value unrounded.
template <typename T, int RealPrecision>
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
    AAX_CLinearTaperDelegate(T inMin = 0, T inMax = 1) : mMin(inMin), mMax(inMax) {}
    AAX_ITaperDelegate<T>* Clone() const override { return new AAX_CLinearTaperDelegate(*this); }
    T NormalizedToReal(double inNormalized) const override
    {
        // This also turns NaN into 0, because fmax returns its other operand when one is NaN.
        const double clamped = std::fmin(1.0, std::fmax(0.0, inNormalized));
        // With a range of -24 to 24, a normalised 0.75 gives -24 + 0.75 * 48 = 12.
        double real = mMin + clamped * (mMax - mMin);
        // RealPrecision counts steps per unit, not decimals: 100 takes 0.1267 to 12.67, rounds to
        // 13 and yields 0.13.
        if (RealPrecision > 0)
            real = std::round(real * RealPrecision) / RealPrecision;
        return static_cast<T>(real);
    }
    double RealToNormalized(T inReal) const override
    {
        // An empty range would divide by zero below.
        if (mMax == mMin)
            return 0.0;
        // The cast makes the division a floating-point one for integer types too: 1 in a range of
        // 0 to 4 gives 0.25, not 0.
        const double normalized = (static_cast<double>(inReal) - mMin) / (mMax - mMin);
        return std::fmin(1.0, std::fmax(0.0, normalized));
    }

private:
    T mMin;
    T mMax;
};

template <typename T>
class AAX_CBinaryDisplayDelegate : public AAX_IDisplayDelegate<T>
{
public:
    AAX_CBinaryDisplayDelegate(const char* inFalseText, const char* inTrueText)
        : mFalse(inFalseText), mTrue(inTrueText)
    {
    }
    AAX_IDisplayDelegate<T>* Clone() const override
    {
        return new AAX_CBinaryDisplayDelegate(*this);
    }
    std::string ValueToString(T inValue) const override { return inValue ? mTrue : mFalse; }

private:
    // Held as strings, so the texts passed to the constructor need not outlive it.
    std::string mFalse;
    std::string mTrue;
};

// A number with `Precision` decimals; SpaceAfter 1 puts a blank before a unit.
template <typename T, int Precision, int SpaceAfter>
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<T>
{
public:
    AAX_IDisplayDelegate<T>* Clone() const override
    {
        return new AAX_CNumberDisplayDelegate(*this);
    }
    std::string ValueToString(T inValue) const override
    {
        char text[64];
        // The asterisk takes Precision as an argument. With Precision 1 and SpaceAfter 1, 3.14159
        // becomes "3.1" and a trailing blank; the unit itself is not added. Longer output is cut
        // to fit the buffer.
        std::snprintf(text, sizeof(text), "%.*f%s", Precision, static_cast<double>(inValue),
                      SpaceAfter != 0 ? " " : "");
        return text;
    }
};

// The face without a value type, which lets the manager, the chunks and the packet dispatcher
// treat bool and float parameters alike.
class AAX_IParameter
{
public:
    virtual ~AAX_IParameter() = default;
    virtual const std::string& Identifier() const = 0;
    virtual const std::string& Name() const = 0;
    virtual double GetNormalizedValue() const = 0;
    // Stores the value (clamped to 0..1); what hosts see after an update.
    virtual void SetNormalizedValue(double inValue) = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    virtual void SetNumberOfSteps(uint32_t inSteps) = 0;
    virtual uint32_t GetNumberOfSteps() const = 0;
    virtual AAX_EParameterType GetType() const = 0;
    virtual bool Automatable() const = 0;
    virtual std::string GetValueString() const = 0;
    // The value as the 32 bits a data-in packet carries (bool: 0 or 1; float: its bits).
    virtual uint32_t GetPacketValue() const = 0;
};

template <typename T>
class AAX_CParameter : public AAX_IParameter
{
public:
    AAX_CParameter(std::string inIdentifier, std::string inName, T inDefault,
                   const AAX_ITaperDelegate<T>& inTaper, const AAX_IDisplayDelegate<T>& inDisplay,
                   bool inAutomatable)
        : mIdentifier(std::move(inIdentifier)),
          mName(std::move(inName)),
          mTaper(inTaper.Clone()),
          mDisplay(inDisplay.Clone()),
          mDefault(mTaper->RealToNormalized(inDefault)),
          mValue(mDefault),
          mAutomatable(inAutomatable)
    {
    }
    const std::string& Identifier() const override { return mIdentifier; }
    const std::string& Name() const override { return mName; }
    double GetNormalizedValue() const override { return mValue.load(); }
    void SetNormalizedValue(double inValue) override
    {
        // The clamp below would turn NaN into 0, so NaN is dropped here and the former value
        // stays.
        if (std::isnan(inValue))
            return;
        mValue.store(std::fmin(1.0, std::fmax(0.0, inValue)));
    }
    double GetNormalizedDefaultValue() const override { return mDefault; }
    void SetNumberOfSteps(uint32_t inSteps) override { mSteps = inSteps; }
    uint32_t GetNumberOfSteps() const override { return mSteps; }
    void SetType(AAX_EParameterType inType) { mType = inType; }
    AAX_EParameterType GetType() const override { return mType; }
    bool Automatable() const override { return mAutomatable; }
    // Converts anew on each call, so the result includes the taper's range and rounding.
    T GetValue() const { return mTaper->NormalizedToReal(mValue.load()); }
    std::string GetValueString() const override { return mDisplay->ValueToString(GetValue()); }
    uint32_t GetPacketValue() const override
    {
        const T value = GetValue();
        if constexpr (std::is_same_v<T, bool>)
            return value ? 1u : 0u;
        else
        {
            // Types other than bool travel as a float, and memcpy keeps its bit pattern instead of
            // converting the number: 1.0f becomes 0x3F800000. The receiver has to read the field
            // as a float.
            const float asFloat = static_cast<float>(value);
            uint32_t bits = 0;
            static_assert(sizeof(bits) == sizeof(asFloat));
            std::memcpy(&bits, &asFloat, sizeof(bits));
            return bits;
        }
    }

private:
    std::string mIdentifier;
    std::string mName;
    // The order of these members matters, as they are initialised in the order declared: mDefault
    // is computed through mTaper, and mValue starts from mDefault.
    std::unique_ptr<const AAX_ITaperDelegate<T>> mTaper;
    std::unique_ptr<const AAX_IDisplayDelegate<T>> mDisplay;
    double mDefault;
    std::atomic<double> mValue;
    uint32_t mSteps = 0;
    AAX_EParameterType mType = AAX_eParameterType_Continuous;
    bool mAutomatable;
};

// Owns the parameters of one effect, in the order they were added.
class AAX_CParameterManager
{
public:
    // Takes ownership; a second parameter with the same id is refused (deleted).
    bool AddParameter(AAX_IParameter* inParameter);
    AAX_IParameter* GetParameterByID(const std::string& inID) const;
    int32_t NumParameters() const { return static_cast<int32_t>(mOrder.size()); }
    AAX_IParameter* GetParameter(int32_t inIndex) const;

private:
    // The position here is the index GetParameter takes.
    std::vector<std::unique_ptr<AAX_IParameter>> mOrder;
    // Points into the objects mOrder owns, so an entry must not outlive its parameter there.
    std::map<std::string, AAX_IParameter*, std::less<>> mById;
};

}  // namespace Aax
