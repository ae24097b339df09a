// The rows of a pattern file ("width", "height" and "data", see
// patterns/pattern_file.h): read into a playfield and written from one.
#pragma once

class CArchive;
class CJsonNode;
class CPlayfield;

// Sets the cell of m_current (and its mirror pixel) alive for every 'x' of the
// document's "data" rows, leaving the others as they are; then m_nPopulation
// is the number of live cells of m_current, recorded in the history and in
// m_nMaxPopulation. Throws std::runtime_error with the user's text when "data"
// is not an array of exactly m_nHeight strings without escapes, each at most
// m_nWidth bytes; the population is then not recorded.
void ReadRows(CPlayfield& playfield, const CJsonNode& root);

// Writes the width and height members and the "data" rows of m_current ('x'
// for a living cell, '.' for any other), from the line end before "width" to
// the array's closing bracket.
void WriteRows(const CPlayfield& playfield, CArchive& ar);
