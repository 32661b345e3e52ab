#pragma once
// The engine's 188 parameters, one row each, by id.
//
// Every access to a parameter by id goes through this table: reading a stored value from the
// program record and normalising it for the host, mapping a normalised value back onto the
// stored range and writing it, re-sending a whole program, and naming and counting the
// parameters for the host. The host sees the rows in ascending id order (that order is the
// parameter index) and binds to them by host name, which is the internal name in every row
// but LEVEL_EXT (25), reported as "defVolExt".
//
// Place of a value in the program record (checked in this order): a data row has none; a
// modulation-route row (element index >= 0) lives in its route's slot at byte
// 192 + 12 x elementIndex + elementBase; otherwise at byte recordOffset; a row with neither
// (HOLD_CONTROL) has none. Reads of a row without a place give 0, writes to it store nothing;
// both report success.
//
// Built once by the processor's constructor and only read afterwards, from any thread; nothing
// allocates after Build and no operation throws or logs. The values a row reads and writes in a
// program record are loaded and stored whole (relaxed atomic accesses), so a control thread may
// read a value while the audio thread writes it. An id is matched exactly: ids without
// a row (48-99, 112, 191, 240-368 and everything outside the table) are reported by the result.
// GetDisplayName returns the table's one shared buffer.

#include <cstddef>
#include <cstdint>
#include <map>

namespace Meridane {
namespace Processor {

struct EngineParamDescriptor
{
    int16_t id = -1;
    const char* name = nullptr;         // internal name: the engine's parameter vocabulary
    const char* displayName = nullptr;  // readable name, may be null
    int32_t recordOffset = -1;          // byte offset of the stored float, -1 when none
    const char* hostName = nullptr;     // reported to the host; "param %d" when null
    int16_t elementIndex = -1;          // route rows: route 0..7; data rows: a small number
    int32_t elementBase = -1;           // route rows: 0 output, 4 input, 8 amount
    float min = 0.0f;                   // the normalised 0..1 maps linearly onto min..max
    float max = 1.0f;
    uint8_t flag0 = 0;
    uint8_t isData = 0;  // byte-block parameter, no place in the record
    uint8_t flag2 = 1;
    uint8_t flag3 = 0;
};

struct EngineParamFlags
{
    uint8_t flag0 = 0;
    uint8_t isData = 0;
    uint8_t flag2 = 0;
    uint8_t flag3 = 0;
};

class ParamDescriptorMap
{
public:
    static constexpr int kParameterCount = 188;
    static constexpr size_t kTextSize = 256;  // name buffers the callers pass
    static constexpr int kRoutesOffset = 192;
    static constexpr int kRouteSlotSize = 12;
    static constexpr int kFreqId = 112;  // answered by GetValueAndName alone

    // Byte sizes of the data parameters' blocks.
    static constexpr uint32_t kRemanenceBytes = 1280;  // COURBE1..4_REMANENCE, 320 floats
    static constexpr uint32_t kCurveDataBytes = 1536;  // COURBE1..4_RECORDER, 384 floats
    static constexpr uint32_t kTooltipBytes = 256;     // TOOLTIP_TEXT

    // Result codes of GetValueAndName and GetIdByName.
    static constexpr int kKindPlain = 0;
    static constexpr int kKindFlag3 = 100;
    static constexpr int kKindData = 384;
    static constexpr int kIdPlain = -1;
    static constexpr int kIdFlag3 = -100;

    ParamDescriptorMap();

    // Inserts the 188 rows (a second call gives the same table).
    void Build();

    // Number of rows: the parameter count the processor reports.
    int GetCount() const { return static_cast<int>(mRows.size()); }

    // (value - min) / (max - min), 0 for an empty range or an id without a row. No clamping.
    float Normalize(int id, float value) const;
    // (max - min) x n + min, 0 for an id without a row. No clamping.
    float Denormalize(int id, float n) const;

    // *value = the stored float at the row's place (0 without a place): true; no row (or a
    // null argument): *value = 0 when given, false.
    bool ReadValue(int id, const uint8_t* record, float* value) const;
    // Stores value at the row's place (nothing without a place): true; no row: false.
    bool WriteValue(int id, float value, uint8_t* record) const;

    // `out` (kTextSize bytes) receives the host name, or "param %d" for a row without one;
    // no row: the empty text and false.
    bool GetNameById(int id, char* out) const;
    // The index-th row in ascending id order: its id and host name; false and nothing written
    // for an index at or past the row count.
    bool GetNameByIndex(unsigned index, int* id, char* out) const;
    // First row (ascending id) whose internal name equals `name` byte for byte.
    bool FindByName(const char* name, EngineParamDescriptor* out) const;

    // The row's display name copied into the shared buffer (empty when none); each call
    // overwrites the buffer.
    const char* GetDisplayName(int id);
    // The row's four flag bytes; all 0 for an id without a row.
    EngineParamFlags GetFlags(int id) const;
    // Stores value at the place of the row with that internal name (nothing when none).
    void SetValueByName(const char* name, float value, uint8_t* record) const;
    // 0 when no row has that internal name; a data row: ~elementIndex with *id untouched;
    // otherwise *id = the row's id and kIdFlag3 when flag3 is set, else kIdPlain.
    int GetIdByName(const char* name, int* id) const;
    // Writes "None" into unitOut, then answers the id `index` (or index + 100 when
    // isContinuous is 0): id 112 gives "PARAM_FREQ_ECOUT" with freqValue and 0; another id
    // without a row gives 0 and writes nothing more; a row gives its internal name and either
    // its element index as a float (data row, result kKindData) or its stored value (result
    // kKindFlag3 when flag3 is set, else kKindPlain).
    int GetValueAndName(char* nameOut, float* valueOut, int index, char* unitOut, int isContinuous,
                        const uint8_t* record, int freqValue) const;

    // Byte size of a data parameter's block; 0 for TOOLTIP_UPDATE and every other id.
    static uint32_t DataSize(int id);

    // The row of an id, or null.
    const EngineParamDescriptor* Find(int id) const;

private:
    // Byte offset of the row's stored float, or -1 when it has no place.
    static int PlaceOf(const EngineParamDescriptor& row);
    static void WriteHostName(const EngineParamDescriptor& row, char* out);

    std::map<int16_t, EngineParamDescriptor> mRows;
    char mText[kTextSize];
};

}  // namespace Processor
}  // namespace Meridane
