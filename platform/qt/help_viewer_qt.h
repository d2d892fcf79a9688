#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <string>

class QWidget;

namespace tavorin {

// The Linux program's stand-in for WinHelp: a small window of its own that
// shows the help page, which is HTML. The program still names its help
// file "Tavorin.hlp"; the page for it is the same base name with ".html"
// ("Tavorin.html"). Help context n is the anchor "context-n" of the page;
// a page without that anchor opens at its top.
//
// The page is looked for at the named path first, then under its bare
// name beside the executable, then in the installed data folder
// (<datadir>/tavorin). When none is there the window says so and lists
// where it looked. The window is not modal, and a second request reuses
// the window already open.
void ShowHelpViewer(QWidget* parent, const std::string& helpFile, int context);

// Where the viewer opens in `room`, the free part of a screen: at the size
// the page reads well at where the screen has the room, never bigger than
// the room less a window frame, centred in it.
QRect HelpViewerGeometry(const QRect& room);

// "Tavorin.hlp" -> "Tavorin.html", in whatever folder it names; a name
// without the ".hlp" extension is taken as it is.
QString HelpPagePath(const QString& helpFile);

// Every place the page is looked for, in order.
QStringList HelpPageCandidates(const std::string& helpFile);

// The first candidate that exists as a file, or an empty text.
QString FindHelpPage(const std::string& helpFile);

}  // namespace tavorin
