/*
 * Describes the bytes of a program record in plain numbers, so that tests can check a record
 * without relying on its own struct. The table covers the single floats, while the route and curve
 * constants give the start, stride and size of the repeated blocks. A test turns these into byte
 * offsets and passes them to the two float helpers, either to build an expected image or to read
 * one value back.
 */
#pragma once
// The program record's scalar fields as the state format lays them out: byte offset, the
// parameter stored there (-1: a field without a parameter), its factory value, and whether
// LoadDefaults writes it. Routes, curve blocks, the name and the characteristics are checked
// by their own rules in the tests.

#include <cstdint>
#include <cstring>

namespace ProgramLayout {

struct Field
{
    int offset;
    int id;
    // Not used for the image when `written` is false, as in the rows at 7192, 7196 and 7200.
    float factory;
    bool written;
};

// Rows go by rising offset, not by id. The gaps are deliberate room for other data: 192 to 431
// holds the routes, and the curves begin at 820, right after the float at 816.
constexpr Field kFields[] = {
    {0, 120, 0.5f, true},     {4, 121, 0.5f, true},     {8, 122, 0.5f, true},
    {12, 123, 0.5f, true},    {16, 124, 0.5f, true},    {20, 125, 0.5f, true},
    {24, 21, 0.5f, true},     {28, 22, 0.5f, true},     {32, 23, 0.5f, true},
    {36, 126, 0.5f, true},    {40, 127, 0.5f, true},    {44, 128, 0.0f, true},
    {48, 129, 0.0f, true},    {52, 130, 0.0f, true},    {56, 131, 1.0f, true},
    {60, 132, 1.0f, true},    {64, 133, 0.0f, true},    {68, 134, 0.0f, true},
    {72, 135, 0.0f, true},    {76, 136, 0.0f, true},    {80, 137, 0.0f, true},
    {84, 138, 0.0f, true},    {88, 139, 0.0f, true},    {92, 140, 0.0f, true},
    {100, 141, 0.0f, true},   {104, 142, 0.0f, true},   {108, 143, 0.0f, true},
    {112, 144, 1.0f, true},   {116, 145, 0.0f, true},   {124, 15, 0.0f, true},
    {128, 16, 0.5f, true},    {132, 17, 0.5f, true},    {136, 18, 0.5f, true},
    {140, 19, 0.5f, true},    {144, 20, 0.5f, true},    {148, 24, 0.5f, true},
    {152, 25, 0.5f, true},    {156, 26, 0.5f, true},    {160, 27, 0.0f, true},
    {164, 28, 0.5f, true},    {168, 29, 0.0f, true},    {172, 30, 0.5f, true},
    {176, 31, 0.5f, true},    {180, 32, 0.0f, true},    {184, 33, 0.5f, true},
    {188, 34, 0.5f, true},    {432, 35, 0.5f, true},    {436, 146, 0.0f, true},
    {440, 147, 0.0f, true},   {444, 0, 0.5f, true},     {448, 1, 0.5f, true},
    {452, 2, 0.5f, true},     {456, 3, 0.0f, true},     {460, 100, 0.0f, true},
    {464, 101, 0.0f, true},   {468, 102, 0.0f, true},   {472, 103, 0.0f, true},
    {476, 4, 0.5f, true},     {480, 5, 0.5f, true},     {484, 6, 0.5f, true},
    {488, 113, 0.0f, true},   {492, 114, 0.0f, true},   {496, 7, 0.5f, true},
    {500, 8, 0.5f, true},     {504, 9, 0.5f, true},     {508, 10, 0.5f, true},
    {512, 11, 0.0f, true},    {516, 115, 1.0f, true},   {520, 116, 0.0f, true},
    {524, 12, 0.5f, true},    {528, 13, 0.0f, true},    {532, 14, 0.0f, true},
    {536, 105, 0.0f, true},   {540, 106, 0.0f, true},   {544, 107, 0.0f, true},
    {548, 108, 0.0f, true},   {552, 109, 0.0f, true},   {556, 110, 0.0f, true},
    {560, 111, 0.0f, true},   {564, 119, 0.0f, true},   {568, 117, 1.0f, true},
    {572, 118, 1.0f, true},   {588, 104, 0.0f, true},   {740, 148, 1.0f, true},
    {744, -1, 0.0f, true},    {748, 46, 0.5f, true},    {752, 47, 0.5f, true},
    {756, 44, 0.5f, true},    {760, 45, 0.5f, true},    {764, 149, 0.5f, true},
    {768, 150, 0.1f, true},   {772, 151, 0.8f, true},   {776, 152, 0.4f, true},
    {780, 153, 0.7f, true},   {784, 154, 0.7f, true},   {788, 155, 0.3f, true},
    {792, 156, 0.7f, true},   {796, 157, 0.2f, true},   {800, 158, 0.4f, true},
    {804, 173, 0.0f, true},   {808, 159, 0.0f, true},   {812, 160, 1.0f, true},
    {816, 174, 0.0f, true},   {7180, -1, 0.0f, true},   {7184, 161, -1.0f, true},
    {7188, 162, 0.0f, true},  {7192, 163, 0.0f, false}, {7196, 164, 0.0f, false},
    {7200, 165, 0.0f, false}, {7204, 171, 0.0f, true},  {7208, 166, 0.0f, true},
};

// Three floats a route: the last of the 20 starts at 192 + 12 * 19 = 420 and ends at 432, where
// the table goes on.
constexpr int kRoutesOffset = 192;
constexpr int kRouteSize = 12;
constexpr int kRouteCount = 20;
constexpr int kCurvesOffset = 820;
// 384 points and 11 parameters of 4 bytes each: 1536 + 44 = 1580. Change one of these numbers and
// the others must follow.
constexpr int kCurveSize = 1580;
constexpr int kCurvePoints = 384;
constexpr int kCurveParamsOffset = kCurvePoints * 4;  // DEST .. AMOUNT follow the points
// Factory values of a curve's eleven parameters: DEST, START, STOP, LEFT, RIGHT, LOOP, QUANT,
// SPEED, READ, WRITE, AMOUNT.
constexpr float kCurveFactory[11] = {32.0f, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f,
                                     0.0f,  0.5f,  1.0f, 0.0f, 1.0f};

// Copies the bytes, so the offset needs no alignment and no aliasing rule is broken. The caller
// must keep offset + 4 within the record.
inline float FloatAt(const uint8_t* record, int offset)
{
    float v;
    std::memcpy(&v, record + offset, sizeof(v));
    return v;
}

// The inverse of FloatAt, in the same native byte order and with the same duty on the caller.
inline void PutFloat(uint8_t* record, int offset, float v)
{
    std::memcpy(record + offset, &v, sizeof(v));
}

}  // namespace ProgramLayout
