#pragma once
#include <QString>
#include <QStringList>

class QPainter;
class QRect;

namespace nubo {

class Prompter;

// VB-style Val(): the leading number of a text (blanks skipped), 0 when there is none.
double LeadingNumber(const QString& text);

// Decides one key press of a number box: returns the key, or 0 when it is swallowed.
// selStart/selLength describe the selection, which the typed character replaces.
int NumericKeyFilter(const QString& text, int selStart, int selLength, int key, float minimum, float maximum);

// A window's outer rectangle moved, and shrunk only where it must, to lie inside the work area.
QRect KeepInsideWorkArea(const QRect& outer, const QRect& workArea);
// The main window's first rectangle when no size is stored: a good share of the work area,
// centred in it.
QRect FirstMainWindowRect(const QRect& workArea);

// A green bar of done/total with the percentage centred on it; above 100 shows 100.
void DrawPercentBar(QPainter& painter, const QRect& box, double done, double total);

// The title of an error box for an operation code when the caller gives none.
QString OperationTitle(int operationCode);
// Shows the description of an error in an OK box; a cancelled dialog (32755) shows nothing.
void ShowErrorBox(Prompter& prompter, int number, QString& title, int operationCode);

// Screen twips per pixel (1440 per logical inch; 15 at 96 DPI).
double TwipsPerPixelX();
double TwipsPerPixelY();
// Real to integer, halves to the even neighbour.
int RoundEven(double v);
// Screen twips (horizontal) to pixels, rounded halves to even.
int TwipsToPixels(int twips);

// Splits at TABs when the text has any, else at commas outside double quotes; quotes removed.
QStringList SplitFields(const QString& text);

} // namespace nubo
