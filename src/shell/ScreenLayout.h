#pragma once

#include <QRect>
#include <QString>

#include "forms/Module1.h"

// Screen.txt beside the bank (in the program folder, or the user's data folder of an installed copy): the window
// arrangement saved by the Screen menu.
namespace ScreenLayout {

// Sets DefaultLayout = true, then reads lines 1 to 17 into DefaultLayout and the four rectangles; the first
// error (missing file, short file, a line that is not a whole number) ends the reading, keeping what was read.
void Read(const QString& programFolder);

// Writes the file anew: "Yes" or "No", the 16 numbers, a blank line and the 17 label lines. On failure the old
// file stays whole and *error says why.
bool Write(const QString& programFolder, bool defaultLayout, const Module1::Rect& main, const Module1::Rect& question,
           const Module1::Rect& answers, const Module1::Rect& explanation, QString* error = nullptr);

// Whether a saved arrangement can be used on `desktop` (the screens' area, twips): the main window at least partly
// on it and no larger than a few times it, and each practice window that has a usable size no larger than the main
// window and at least partly inside it. A damaged file, or one written for another screen, fails this; the default
// arrangement is then used instead. (A practice window whose rectangle is too small takes its own default place.)
bool Usable(const Module1::Rect& main, const Module1::Rect& question, const Module1::Rect& answers,
            const Module1::Rect& explanation, const QRect& desktop);
// The screens' available area, twips.
QRect DesktopTwips();

// SizeFactor and FontFactor from the main window's size in twips; FontFactor then times the text size's factor.
void ComputeFactors(int widthTwips, int heightTwips);

// The text size the user chose from the Text Size menu, kept in TextSize.txt beside Screen.txt.
enum class TextSize { Normal, Larger, Largest };
double TextSizeFactor(TextSize size); // 1.0, 1.15, 1.3
QString TextSizeName(TextSize size);  // "Normal", "Larger", "Largest"
QString TextSizeFilePath(const QString& programFolder);
// The stored choice; Normal when there is none or it cannot be read.
TextSize ReadTextSize(const QString& programFolder);
// On failure the old file stays whole and *error says why.
bool WriteTextSize(const QString& programFolder, TextSize size, QString* error = nullptr);

QString FilePath(const QString& programFolder);

} // namespace ScreenLayout
