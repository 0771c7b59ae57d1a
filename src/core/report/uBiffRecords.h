#pragma once

#include <cstdint>

// The record types of the Excel 97-2003 (BIFF8) workbook stream that the
// writer writes and the batch template reader reads.
namespace Biff {
enum : std::uint16_t {
  rtBOF = 0x0809,
  rtEOF = 0x000A,
  rtCodepage = 0x0042,
  rtWindow1 = 0x003D,
  rtFont = 0x0031,
  rtXF = 0x00E0,
  rtStyle = 0x0293,
  rtBoundSheet = 0x0085,
  rtSST = 0x00FC,
  rtContinue = 0x003C,
  rtExtSST = 0x00FF,
  rtDefColWidth = 0x0055,
  rtColInfo = 0x007D,
  rtDimensions = 0x0200,
  rtRow = 0x0208,
  rtLabelSST = 0x00FD,
  rtLabel = 0x0204,
  rtNumber = 0x0203,
  rtRK = 0x027E,
  rtMulRK = 0x00BD,
  rtFormula = 0x0006,
  rtString = 0x0207,
  rtBoolErr = 0x0205,
  rtBlank = 0x0201,
  rtWindow2 = 0x023E,
  rtFilePass = 0x002F,
};
// The BIFF8 version in a BOF record, and the record bodies' largest size.
inline constexpr std::uint16_t Version8 = 0x0600;
inline constexpr int MaxRecordData = 8224;
} // namespace Biff
