#pragma once

// Qt's AVX2 routines (string hashing and conversion in Qt 6.4) can return with
// the upper halves of the YMM registers dirty. Every later exp or pow of the
// models, compiled for SSE, then pays a state transition of about 100 ns.
// CleanVectorState clears them (only on CPUs with AVX): called where a
// calculation starts and after any Qt string work on the calculation's path.
void CleanVectorState();
