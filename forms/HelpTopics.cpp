/*
 * Turns a built-in table of help texts into the string lists a help window can show, and keeps the
 * trail of topics for stepping back. The table is the single source for both the index and the
 * topic pages: its order gives the index, while a page is found by topic number. Numbers leave
 * here as zero-padded text at the start of a string, so they can be read back from its first three
 * characters. The history works on its own fixed row of numbers and never looks at the table.
 * Throughout, 0 does double duty: as a topic it is the overview, as a link or a history entry it
 * means none.
 */
#include "HelpTopics.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace {

// One topic: its number, its index title, its page title, the topic "Next" leads to (0 for
// none) with the title its link line names, and its text, one paragraph or list line each.
struct THelpTopicText {
    // Identifies the topic in HelpTopicPage, which searches by this value and not by position:
    // topic 1 is the fifth entry of the table, after 0, 3, 4 and 10. Numbers must be unique, since
    // the search stops at the first match and a second entry with the same number would show in
    // the index but its page could not be reached. Keep them at 999 or below so that they fit the
    // three-digit prefix. The entries are initialized by position, so moving a field in this
    // struct means rearranging every entry of the table.
    std::uint16_t number;
    // Used for the index lines alone, so its wording may differ from the heading of the page:
    // topic 430 is "Disk File Search" in the index and "File Search" on its page. This field and
    // the page title have the same type and stand side by side, so the compiler accepts an entry
    // that has them the wrong way round. The pointer refers to a string literal, which lives as
    // long as the program; nothing here frees it.
    const char* indexTitle;
    // Becomes the first string of the topic's page and appears nowhere in the index. The texts of
    // other topics quote titles as cross-references, and nothing ties those quotes to this field:
    // topic 420 sends the reader to "Text Search", which is the page title of topic 440, not its
    // index title "Disk Text Search". After renaming a topic, search the texts for the old wording
    // as well.
    const char* pageTitle;
    // Links run one way and are one step long at present: 3 leads to 4 and 1 leads to 2, while 2
    // and 4 end their chains with 0. Because 0 stands for no link, the overview, which has that
    // number, cannot be the target of one. The target is not checked against the table; a number
    // without an entry would still be printed on the page, and asking HelpTopicPage for it would
    // give an empty list.
    std::uint16_t next;
    // Printed as it stands and not looked up from the target, so it can be worded to follow "click
    // on next for help on" in the window. Topic 1 names its successor "Ending Orbelane 95/NT",
    // although topic 2 is called "Closing the Program" in the index and "How to End Orbelane
    // 95/NT" on its page. A renamed target therefore needs this text changed by hand. It is left
    // unread when the link number is 0, where the entries give an empty string.
    const char* nextTitle;
    // Commas decide where a paragraph ends, not the line breaks of the source: neighbouring
    // literals without a comma between them are joined into one string. Leaving a comma out still
    // compiles and silently runs two paragraphs together. The list does not own its strings'
    // array; that array lives as long as the table because the table is initialized directly with
    // braces. A copy of an entry shares the array, and a list assigned from braces later on would
    // point to an array that is already gone.
    std::initializer_list<const char*> lines;
};

// In index order. The texts describe the program as it behaves on Linux.
const THelpTopicText kTopics[] = {
    {0,
     "Orbelane 95/NT Overview",
     "Orbelane 95/NT Overview",
     0,
     "",
     {
         "Orbelane is a file viewer. Every file you open gets a tab page of its own in the main window, and each page "
         "shows its file in the view that suits it: rich text (RTF) or plain text, a picture (BMP, WMF, ICO), a "
         "decoded image (DIB, RLE, GIF, PCX, TGA, JPG), an archive's list of entries (ZIP, LZH), or, whatever the file "
         "holds, a hexadecimal dump, text broken at a byte of your choice, or text wrapped at a fixed record length.",
         "The hexadecimal and break-character views read the file a piece at a time, so they show files far larger "
         "than memory (up to 268,431,360 bytes of a file).",
         "Around the viewer Orbelane offers:",
         "- the Search page, which looks through a folder tree for files by name, size and date, for a text inside "
         "files, for images it can show, and for names inside ZIP and LZH archives;",
         "- screen capture of the whole screen, of one window or of a part of the screen you drag out;",
         "- printing, copying to and pasting from the clipboard, finding text in the viewed file, and saving the image "
         "of a page;",
         "- sending the viewed file and others by email, through your desktop's mail program or directly to an SMTP "
         "server;",
         "- a viewer and editor of the file extension associations kept in Orbelane's settings;",
         "- the history of viewed files, the settings dialog, the setup wizard that runs at the first start of a new "
         "version, and this help.",
         "Orbelane keeps its settings and its history in its own settings file, ~/.config/orbelane/registry.reg. It "
         "writes no other files but the images you save, the menu and autostart entries the setup wizard makes, and "
         "the file UNINSTAL.BAT in its own folder.",
         "Choose a title in the index to read more; \"Using the Orbelane Help\" explains the buttons of this window.",
     }},
    {3,
     "Installing Orbelane",
     "Installing Orbelane 95/NT",
     4,
     "Uninstalling Orbelane",
     {
         "Orbelane's files sit in a folder of their own: the program orbelane and, beside it, liborbelane_mapi.so, "
         "the module that MAPI email goes through. Keep the two together, since the program looks for the module in "
         "its own folder. A link to the program from another folder, for example one on your PATH, starts it as well.",
         "The first time a new version starts, the setup wizard \"Orbelane 95/NT Setup Wizard\" appears one second "
         "after the main window, once the files of the command line and of the start-up settings have opened. Its "
         "pages ask:",
         "- whether files may be sent by MAPI email (your desktop's mail program) and by INTERNET (smtp) email;",
         "- how Orbelane appears when it starts: as a normal window, as an icon in the system tray, or as a minimized "
         "application;",
         "- whether to set up a group for Orbelane in your desktop's applications menu, under which name (\"Orbelane\" "
         "at first), and whether an uninstall item goes into that group;",
         "- whether Orbelane starts when you log in, either through the StartUp group or as an autostart process. Only "
         "one of the two can be chosen.",
         "\"Continue\" and \"Next\" go forward, \"Prev\" goes back. \"Finish\" on the last page stores the answers and "
         "creates the menu group with the Orbelane item (and the uninstall item), the StartUp item or the autostart "
         "entry, and UNINSTAL.BAT in Orbelane's folder. The menu entries are files under ~/.local/share/applications, "
         "~/.local/share/desktop-directories and ~/.config/menus/applications-merged; the StartUp item and the "
         "autostart entry are files under ~/.config/autostart. Choosing \"No\" for the autostart question removes an "
         "autostart entry an earlier run made.",
         "\"Cancel\" stores only the version, so the wizard does not come again for this version; closing the wizard "
         "with its title bar stores nothing, and it comes again at the next start. Every answer can be changed later "
         "in the settings dialog (File, Setup), see \"Configuring Orbelane\".",
     }},
    {4,
     "Uninstalling Orbelane",
     "Uninstalling Orbelane 95/NT",
     0,
     "",
     {
         "Orbelane has no uninstaller of its own on Linux. The setup wizard writes the file UNINSTAL.BAT into "
         "Orbelane's folder, a batch file in the form the Windows version uses; Linux does not run it, and Orbelane "
         "never runs it either.",
         "The uninstall item that the wizard can add to Orbelane's menu group starts Orbelane with the single argument "
         "/uninstall, which opens no file and removes nothing.",
         "To remove Orbelane by hand:",
         "- delete the menu entries the wizard made: the files orbelane-*.desktop in ~/.local/share/applications, "
         "orbelane-*.directory in ~/.local/share/desktop-directories and orbelane-*.menu in "
         "~/.config/menus/applications-merged;",
         "- delete the start entries: orbelane-startup-*.desktop and Orbelane.desktop in ~/.config/autostart;",
         "- delete the settings and the history: the folder ~/.config/orbelane;",
         "- delete Orbelane's own files, which UNINSTAL.BAT names: the program orbelane, liborbelane_mapi.so beside "
         "it and UNINSTAL.BAT itself, then their folder, and a link to the program on your PATH if there is one.",
         "Where XDG_DATA_HOME or XDG_CONFIG_HOME are set, those folders stand in for ~/.local/share and ~/.config.",
     }},
    {10,
     "Configuring Orbelane",
     "Configuring Orbelane 95/NT",
     0,
     "",
     {
         "File, Setup opens the settings dialog \"Orbelane Setup\". It shows the stored settings on two tabs; \"Ok\" "
         "stores them, \"Cancel\" (or Escape) stores nothing.",
         "The General tab:",
         "- Start as a: Window, or Icon (Orbelane starts minimized; with \"In the System Tray\" it goes to the tray).",
         "- Put icon on the: Taskbar as a minimized application, or In the System Tray. This decides where the window "
         "goes when you minimize it.",
         "- On Startup load: No files; Last file viewed (the newest entry of the history); Reopen all files from last "
         "Nolvane session (the pages that were open when Orbelane last closed); or The following file: a file you type "
         "or choose with \"Browse\", opened as Open as says: Default (the view its name calls for), Hex, Rec Len: "
         "(text wrapped at the record length, 3 to 1024) or Break Char: (lines broken at the byte chosen in the list "
         "or typed as a number from 0 to 255).",
         "- Number of files to remember on the history list: 1 to 100; it takes effect with the next file added to the "
         "history.",
         "- File viewing font and size: the font of the text, hex, break-character, record-length and archive views, "
         "for pages opened from then on. The list holds every font family installed; a name you type is kept as typed.",
         "The Email tab:",
         "- Allow the use of MAPI Email and Allow the use of Internet EMail: the two ways the send dialog may use (see "
         "\"Sending Files Using Email\").",
         "- Default Recipient's Email and Default Email Subject: what the send dialog offers first.",
         "- SMTP Settings: the SMTP Server (a host name or address), the Default Port (used when the system's list of "
         "services has no entry for smtp; 80 unless you change it) and Your Email address (the sender).",
         "- Encoding (UUEncode or Mime) and Character Set (US Ascii or ISO-8859-1) are stored with the settings; the "
         "SMTP send does not use them and always builds MIME messages.",
         "\"Ok\" checks every field before it stores anything: with \"The following file:\" chosen a file name is "
         "needed (\"Please enter a filename to Start Nolvane with..\"); with \"Break Char:\" chosen the break "
         "character must be a number from 0 to 255; the port must be a whole number. The field at fault gets the focus "
         "and nothing is stored until all of them are right.",
     }},
    {1,
     "Starting the Program",
     "Starting Orbelane 95/NT",
     2,
     "Ending Orbelane 95/NT",
     {
         "Start Orbelane from its item in your applications menu (made by the setup wizard), from a terminal with "
         "the command orbelane (or the program's full path when it is not on your PATH), or when you log in, if the "
         "wizard added it to "
         "the StartUp group or as an autostart process.",
         "File names given on the command line open in pages, see \"Opening Files from the Command Line\".",
         "The main window comes back where and as large as it was when it last closed. When the settings say Start as "
         "an Icon, Orbelane starts minimized: the window waits off the screen for a second and then minimizes, to the "
         "system tray when the settings say so. Click the tray icon to bring it back.",
         "When the window first shows on the screen, Orbelane opens the files of the command line and then, as the "
         "settings' \"On Startup load:\" choice says, no file, the last file viewed, all files that were open when it "
         "last closed, or the start file in its view. A file that no longer exists is reported with \"Sorry, the file "
         "can not be opened..\" and the others still open.",
         "The first time a new version starts, the setup wizard follows one second later, see \"Installing Orbelane "
         "95/NT\".",
     }},
    {2,
     "Closing the Program",
     "How to End Orbelane 95/NT",
     0,
     "",
     {
         "End Orbelane with File, Exit, with the first toolbar button (\"Exit Nolvane\"), or by closing the main "
         "window.",
         "When it closes, Orbelane adds every open file page to the history, from the first to the last (so the last "
         "page becomes the newest entry), and stores how many pages were open, which \"Reopen all files from last "
         "Nolvane session\" uses at the next start. It then removes its tray icon and stores the window's position and "
         "size.",
         "A help window that is still open closes with the program.",
     }},
    {300,
     "Orbelane Navigation",
     "Orbelane Navigation",
     0,
     "",
     {
         "The main window holds the toolbar, the menus, the page control and the status bar.",
         "The toolbar buttons, from the left: Exit; the help index; open a new file; reopen a previously viewed file; "
         "close the file on the active page; reread the visible file; copy to clipboard; paste from clipboard; print "
         "the visible document; send files by email; the default view, hex view, record-length view and "
         "break-character view; the registry file extensions; and capture a screen image. Rest the mouse on a button "
         "to see its hint.",
         "At the right end of the toolbar, \"Record Length:\" shows while a record-length view is visible, and \"Break "
         "on\" while a break-character view is visible; see \"Viewing Modes\".",
         "The menus: File (Setup, Open a file, Save an Image as Bitmap, Print Setup, Print, Exit), Edit (Capture a "
         "Screen Image, View File Extensions in Registry, Send File(s) by Email, Copy to Clipboard, Paste from "
         "Clipboard, Find F2, Find Next F3), View (Default View, Hex View, View by Record Length, View by Break "
         "Character), Window (ReOpen a file, Refresh Visible File, Close visible file, Close All viewed files) and "
         "Help (About, Index).",
         "The first page, Search, holds the search panels; every further page shows one file, its tab naming the first "
         "15 characters of the file's name, or \"Screen capture\". Click a tab to show its page. Close visible file "
         "closes the active page and shows the last one; Close All viewed files closes every file page. Each closed "
         "page enters the history.",
         "The status bar shows, for a text page, the caret's line and column and its character position; for an "
         "archive page the number of entries; on the right the full name of the visible file. On the Search page it "
         "shows the count of hits and the folder being searched.",
         "When the window is minimized to the system tray, a click on the tray icon brings it back, and a right click "
         "opens the capture menu.",
     }},
    {100,
     "Types of Files Supported",
     "Types of Supported Files",
     0,
     "",
     {
         "Orbelane chooses a page's first view from the extension of the file name, in capitals or small letters "
         "alike:",
         "- .BMP, .WMF and .ICO: a picture;",
         "- .DIB, .RLE, .GIF, .PCX, .TGA and .JPG: an image decoded by Orbelane's image loader (JPEG files of one "
         "sequential scan; progressive JPEG files are not read);",
         "- .RTF: rich text (up to 64 MiB);",
         "- .ZIP and .LZH: the list of the archive's entries with their sizes, dates and paths (ZIP names are read as "
         "UTF-8 when the archive marks them so or when they are valid UTF-8, otherwise in the DOS character set);",
         "- every other file: plain text (up to 64 MiB; a larger file is refused with a message that points to the hex "
         "and break-character views).",
         "Any file can also be shown in the hexadecimal, break-character and record-length views, see \"Viewing "
         "Modes\". The hex and break-character views show up to 268,431,360 bytes of a file.",
         "Only regular files open: folders, pipes and devices are refused with \"Sorry, the file can not be "
         "opened..\".",
         "A viewed file is not locked. The text, picture, image, record-length and archive views show what they read "
         "when the page opened; Window, Refresh Visible File reads the file again.",
     }},
    {108,
     "Viewing Modes",
     "Viewing Modes",
     0,
     "",
     {
         "A file page can show its file in four ways. Choose one from the View menu or with the four view buttons of "
         "the toolbar; the choice acts on the active page.",
         "- Default View: the view the file's name calls for (text, rich text, picture, image or archive list; see "
         "\"Types of Supported Files\").",
         "- Hex View: sixteen bytes a line: the offset, the bytes as hexadecimal numbers, and the same bytes as "
         "characters.",
         "- View by Record Length: the text wrapped at the record length, at the last blank, TAB or hyphen before it. "
         "\"Record Length:\" on the toolbar sets the length (80 at first); each change rewraps the view at once. The "
         "page remembers lengths up to 1024.",
         "- View by Break Character: the file's lines end at the byte chosen in \"Break on\" on the toolbar instead of "
         "at line ends (013 CR at first). Pick one of the 127 entries from 000 Nul to 126 ~, or type a number up to "
         "255; the view reopens the file with the new break byte.",
         "Switching back to a view shows it as you left it, scroll position included, without reading the file again. "
         "Window, Refresh Visible File (or its toolbar button) reads the file again in the view the page shows.",
         "The view commands do nothing on the Search page and on a screen capture page.",
         "The history remembers the view a page showed when it closed: reopening a hex, record-length or "
         "break-character page opens it in that view again, with its record length or break byte.",
     }},
    {150,
     "Opening a Files",
     "Opening a File",
     0,
     "",
     {
         "Choose File, Open a file, or the toolbar button \"Open a new file\". The dialog \"Nolvane - Select files\" "
         "offers the filters All Files, Rich Text Format RTF, Bitmaps, Icon Files and GIF images. The file you choose "
         "opens in a new page, in the view its name calls for; when you select several, the first one opens.",
         "A file that is already open is not read again: its page becomes the active page. File names are compared "
         "exactly, so two names that differ only in capitals open two pages.",
         "A file that cannot be opened (missing, or not a regular file) is reported with \"Sorry, the file can not be "
         "opened..\".",
         "Files also open from the command line, by dropping them on the window, from the history (Window, ReOpen a "
         "file), from the start-up settings, and from the hits of the Search page.",
     }},
    {160,
     "Opening Files From the Command Line",
     "Opening Files from the Command Line",
     0,
     "",
     {
         "Every argument of the command line is the name of a file to open, also one that begins with \"-\": orbelane "
         "report.txt photo.gif",
         "A name without a folder, or with a relative folder, is taken from the folder you started Orbelane in.",
         "The files open in the order given, each in the view its name calls for, when the main window first shows on "
         "the screen; then the files of the start-up settings open. A window started minimized opens them when you "
         "bring it back.",
         "A file that cannot be opened is reported with \"Sorry, the file can not be opened..\"; the others still "
         "open.",
     }},
    {170,
     "Dropping Files From Other Apps",
     "Dropping Files from other Applications",
     0,
     "",
     {
         "Drag one or more files from your file manager or another program and drop them on Orbelane's main window. "
         "Each file opens in a page of its own, in the order of the drop and in the view its name calls for. A file "
         "that is already open shows its page.",
     }},
    {180,
     "Re-opening a Previously Viewed File",
     "Re-Opening Previously Viewed Files",
     0,
     "",
     {
         "Orbelane adds a file to its history whenever its page closes, and every open page when the program ends. The "
         "newest entry comes first; the settings decide how many entries are kept (10 at first). The same file can "
         "stand in several entries.",
         "Choose Window, ReOpen a file, or the toolbar button \"ReOpen a Previously Viewed File\". The dialog "
         "\"Orbelane Viewed File History\" lists one line per entry: two digits for the view, the file name, and for a "
         "record-length view the record length, for a break-character view the break byte, in angle brackets. The "
         "views are 01 text, 02 picture or image, 05 hex, 06 record length and 07 break character; for example 06 "
         "/home/anna/orders.dat <0132>. Archive pages are not listed; unused entries show as empty lines.",
         "Select a line and click \"ReOpen Selected File\", or double-click the line. A hex, record-length or "
         "break-character entry reopens in that view; any other entry in the view its name calls for. Empty lines "
         "cannot be chosen. \"Cancel\" (or Escape) closes the dialog without opening a file.",
         "A screen capture page leaves an entry without a file name; choosing it reports \"Sorry, the file can not be "
         "opened..\".",
         "The settings can also reopen the last file viewed or all files of the last session at every start, see "
         "\"Configuring Orbelane 95/NT\".",
     }},
    {350,
     "Screen Capture",
     "Screen Capture",
     0,
     "",
     {
         "Orbelane captures the screen into a new page. Choose Edit, Capture a Screen Image, or the toolbar's capture "
         "button, or right-click the tray icon, and pick one of three ways:",
         "- Capture Entire Screen (Capture Entire Desktop in the tray menu): Orbelane hides its window and takes the "
         "whole screen.",
         "- Capture a Specific Window: the window moves out of the way and the pointer becomes a cross; click the "
         "window you want. A window and its frame count as one. Press Escape to stop; a click on the bare desktop "
         "answers \"no window under the cursor\".",
         "- Capture a Portion of the Screen: Orbelane shows a still picture of the whole screen; drag a rectangle over "
         "it, and the inside of the rectangle is captured. Pressing Escape instead captures the whole screen picture.",
         "The captured picture goes to the clipboard and into a new page titled \"Screen capture\", and a message "
         "tells its size, for example \"1024 x 768 image has been captured to the clipboard\". Every capture makes a "
         "new page. A capture page can be printed, copied and saved as a bitmap (see \"Saving Images\").",
         "Screen capture needs an X11 desktop; under Wayland it is not possible.",
     }},
    {400,
     "Printing",
     "Printing",
     0,
     "",
     {
         "File, Print (or the toolbar button \"Print the visible document\") prints the visible view of the active "
         "page on the printer chosen in File, Print Setup. The Search page prints nothing.",
         "- Text and rich text: the print dialog appears; the whole text is printed.",
         "- Hex, break-character and record-length views: the print dialog offers All or Selection. All prints every "
         "line of the view, Selection the selected lines: the first line blank up to where the selection starts, the "
         "last line ending where it ends. A line prints with at most 1024 characters.",
         "- Pictures, images and screen captures: printed without a dialog, centred on one page and enlarged by "
         "doubling while the picture is smaller than half the page. The picture is put on the clipboard on the way, "
         "so icons, which the clipboard does not take, cannot be printed (\"Clipboard does not support Icons\").",
         "- Archive lists: the print dialog appears, then a title line \"Contents of\" with the file name, the date "
         "and the time, and one line per entry.",
         "File, Print Setup chooses the printer, among them printing into a PDF file, and the page setup; the choice "
         "serves every later print, this help window's included.",
         "When a print job cannot begin or end, Orbelane shows \"Error Printing text.\".",
     }},
    {410,
     "Using the clipboard",
     "Using the Clipboard",
     0,
     "",
     {
         "Edit, Copy to Clipboard (or its toolbar button) copies from the visible view of the active page: the "
         "selected text of a text or rich-text view, the picture of a picture, image or capture page, or the selection "
         "of a hex, break-character or record-length view (from the hex and break-character views up to 65520 bytes). "
         "Orbelane then says \"Data from this page copied to the clipboard\". Icons are not copied (\"Clipboard "
         "does not support Icons\"); when another program takes the clipboard away at once, Orbelane says \"Cannot "
         "open clipboard\".",
         "Edit, Paste from Clipboard (or its toolbar button) pastes the clipboard's text at the caret of a text view, "
         "replacing its selection (the file itself is not changed), or replaces the picture of a picture page with the "
         "clipboard's picture (\"Image pasted from clipboard\").",
         "Screen captures go through the clipboard, so after a capture the clipboard holds the captured picture.",
         "On Linux the clipboard's contents belong to the program that copied them: what Orbelane copied is gone when "
         "Orbelane ends, unless a clipboard manager runs on your desktop.",
     }},
    {360,
     "Sending Files using Email",
     "Sending Files Using Email",
     0,
     "",
     {
         "Edit, Send File(s) by Email (or the toolbar button \"Invoke the Orbelane email option to send files\") opens "
         "the dialog \"Orbelane Email\". Its list starts with the file of the visible page (empty on the Search page "
         "and on a capture page); \"Add\" adds more files and \"Delete\" removes the selected one.",
         "Type the Recipient, the Subject and a one-line Message. The recipient and subject start with the defaults of "
         "the settings' Email tab, or \"Orbelane\" when none are stored.",
         "Choose how to send, then click \"Send\"; the dialog stays open, so you can send again, until you click "
         "\"Cancel\".",
         "- MAPI Email hands the message with its attachments to your desktop's mail program (through xdg-email), "
         "where you finish and send it. There is no address book: the recipient must be one plain address, such as "
         "ann@example.org; anything else is left out and the mail program asks for the address. It needs \"Allow the "
         "use of MAPI Email\" in the settings; otherwise \"Orbelane Configuration does not allow MAPI email...\".",
         "- Internet SMTP Email sends the message directly to the SMTP server of the settings, from the address given "
         "there, the files attached in MIME form. It needs \"Allow the use of Internet EMail\"; otherwise \"Orbelane "
         "Configuration does not allow Internet Mail...\". On success Orbelane says \"Auto SMTP email sent to:\" with "
         "the recipient and \"(successful)\". Orbelane speaks plain SMTP without log-in or encryption, so the server "
         "must take mail from your machine as it is (a local or relay mail server). A server that does not answer is "
         "given up after 60 seconds. When a listed file cannot be read, the message goes out without its files and "
         "Orbelane says \"(failed)\" instead of \"(successful)\".",
         "Without a file in the list Orbelane asks \"Please select or add file(s) to send...\", without a recipient "
         "\"Please enter a recipient for this email...\".",
     }},
    {6,
     "Saving Images as bitmaps",
     "Saving Images",
     0,
     "",
     {
         "File, Save an Image as Bitmap saves the picture of the active page: a picture, a decoded image, a screen "
         "capture or a pasted picture. On any other page Orbelane says \"Active page is not an image...\".",
         "The save dialog proposes the page's file name (\"Screen Capture\" on a capture page). The name is used as "
         "you type it, without adding an extension, and the dialog asks before it replaces a file that exists.",
         "A BMP, WMF or ICO picture is saved as the bytes that were loaded, unchanged; decoded images, screen "
         "captures and pasted pictures are saved as BMP files.",
     }},
    {420,
     "Search a Viewed File for Text",
     "Searching for Text in a Viewed File",
     0,
     "",
     {
         "Edit, Find (F2) opens the find dialog for the visible text, rich-text, hex, break-character or record-length "
         "view. The dialog stays open beside the main window. When 1 to 29 characters are selected in a text view, "
         "they become the text to find.",
         "Each find (the dialog's find button, or Edit, Find Next, F3) searches forward from the end of the selection "
         "or from the caret and selects the next match. Find Next is available once a find has run with a text.",
         "In text and rich-text views the dialog's Match case and Whole word choices apply; when the text is not "
         "found, Orbelane beeps. The hex, break-character and record-length views search forward from the caret "
         "without regard to capitals.",
         "Pictures and archive lists cannot be searched. To search for a text inside files on disk, use the Search "
         "page's Word Find tab (see \"Text Search\").",
     }},
    {430,
     "Disk File Search",
     "File Search",
     0,
     "",
     {
         "The Search page's File Find tab lists the files in a folder tree whose names match a filter.",
         "- Filter: a mask matched against the file name alone, without regard to capitals: * stands for any run of "
         "characters and ? for one character; *.* matches every name. The chooser at the bottom of the page offers "
         "common masks.",
         "- Dir: choose the folder in the tree below. The tree's roots are / and the mounted file systems, each shown "
         "as its path in brackets; folders open as you expand them.",
         "- Check Subdirectories: search the folders below too. Hidden folders (names starting with \".\") are not "
         "entered, links to folders are not followed, and the search stays on the file system it starts on.",
         "Click \"Start Searching\"; the button becomes \"Stop Search\" while the search runs. The status bar shows "
         "the folder being searched and the count of hits, and at the end \"Complete! Time elapsed:\" with the "
         "seconds, then the number of items listed. Without a chosen folder Orbelane says \"Please select a starting "
         "drive or directory...\".",
         "The hits are listed as a standard list or as a multi-column sortable list (file name, date and time, size, "
         "path), as the Search Criteria tab says; click a column heading to sort. Searches add to the list until you "
         "click \"Clear List\" (on this tab it also empties the Image Search list). Double-click a hit, or select hits "
         "and click \"Load Files\", to open them.",
         "The Search Criteria tab limits every search by date and size. File date selection: All dates, Today only, "
         "Yesterday only, Last Week, Last Month, or Date Range with an After and a Before date (MM/DD/YY; the arrows "
         "step the month and the day). File size selection: All File Sizes, or Check File sizes with a lower and an "
         "upper bound in bytes. \"Show selection using\" chooses the standard or the sortable list for File Find and "
         "Word Find. \"Reset\" chooses All dates, All File Sizes and the standard list, unchecks After and Before, and "
         "sets both dates to today.",
     }},
    {440,
     "Disk Text Search",
     "Text Search",
     0,
     "",
     {
         "The Search page's Word Find tab lists the files that contain a text.",
         "- Text: the text to look for. It is compared with the file's bytes, so a text with accents matches where the "
         "file holds it in UTF-8.",
         "- Case Sensitive: tell capitals from small letters; without it, the letters A to Z match either way.",
         "- Filter and Dir: which files to look in, and where, as in \"File Search\"; Check Subdirectories searches "
         "the folders below too.",
         "Each file is listed once, at its first match, whether One Find per File is checked or not. The sortable list "
         "shows the file name, the position of the match (the byte offset from 1), the date and time, the size and the "
         "path; the standard list shows the full file names. The Search Criteria tab applies here too.",
         "\"Stop Search\" stops the search, also in the middle of a large file. Double-click a hit or use \"Load "
         "Files\" to open the files.",
     }},
    {460,
     "Disk Image Search",
     "Image Search",
     0,
     "",
     {
         "The Search page's Image Search tab lists the images in a folder tree that Orbelane can show.",
         "Check the extensions to look for (*.BMP, *.PCX, *.GIF, *.JPG, *.TGA, *.RLE, *.DIB), choose the folder in the "
         "tree, and click \"Start Searching\". A file is listed only when Orbelane's image loader reads it; files it "
         "cannot read are left out without a message.",
         "Each line shows a small picture of the image beside its name; a file that can no longer be read shows "
         "\"INVALID\". The status bar gives the number of images listed.",
         "Double-click a line, or select lines and click \"Load Files\", to open the images.",
     }},
    {470,
     "Disk ZIP Contents Search",
     "ZIP Contents Search",
     0,
     "",
     {
         "The Search page's Zip Search tab looks inside ZIP and LZH archives for entries whose names match a filter.",
         "- Search ZIP Files and Search LZH files: which archives to look in.",
         "- File filter to search for inside zipped files: a whole name and extension, with * for a whole part: "
         "test.dat, *.dat or test.* (not te*.d*).",
         "- Dir: the folder to search, chosen in the tree; Check Subdirectories searches the folders below too.",
         "Each matching entry is listed with its name, compressed size, original size, date and time, and the full "
         "name of its archive. Double-click an entry, or select it and click \"Load Files\", to open its archive as a "
         "page; the entry itself is not unpacked. A damaged archive lists the entries read before the damage.",
     }},
    {450,
     "Viewing The Registry File Associations",
     "Registry File Association",
     0,
     "",
     {
         "Edit, View File Extensions in Registry (or the toolbar button \"View the registry file extensions\") opens "
         "the window \"System Registry File Extensions\".",
         "On Linux the associations live in Orbelane's own settings file, not in the desktop's: the first time the "
         "window is used, they are filled from the desktop's list of file types, each extension with its type and the "
         "type's description. What you change here stays in Orbelane's settings and never changes which programs your "
         "desktop opens files with.",
         "The list on the left holds the extensions. Selecting one shows its Extension Name, its Windows Desktop Name, "
         "the actions assigned to the extension directly (Direct assigned actions) and the actions of its file type "
         "(Defined Actions); selecting an action shows its command line and DDE values.",
         "Right-click a list for its commands: on the extensions, Delete removes the extension; on an action list, "
         "Edit opens \"Change DDE parameters for an Extension\" to change the action's command line and DDE values, "
         "Add opens \"Add Custom Action for an extention\" to create an empty action, and Delete removes the action. "
         "An entry leaves a list only when it was really deleted.",
         "\"Refresh\" reads the list again; \"Done\" (or Escape) closes the window.",
     }},
    {550,
     "Troubleshooting",
     "TroubleShooting",
     0,
     "",
     {
         "\"Sorry, the file can not be opened..\": the file does not exist any more, or it is a folder, a pipe or a "
         "device. Only regular files open.",
         "\"Unable to load the image:\" with a name: the image loader cannot read the file (for example a progressive "
         "JPEG file). Try the Hex View to look at its bytes.",
         "A text or rich-text file larger than 64 MiB is refused in the default view: use "
         "the Hex View or View by Break Character, which page through large files.",
         "\"Error handling the system tray!\": your desktop has no system tray. Orbelane minimizes to the task bar "
         "instead; choose \"Taskbar as a minimized application\" in the settings to avoid the message.",
         "\"Error Printing text.\": the print job could not begin or end. Check the printer in File, Print Setup, or "
         "print into a PDF file.",
         "Sending by SMTP fails with a \"Winsock Error No.\": 10061 means the server refused the connection, 10060 "
         "that it timed out, 11001 that the host was not found. Check the SMTP server and port in the settings' Email "
         "tab; the server must take mail without log-in or encryption.",
         "\"Orbelane Configuration does not allow MAPI email...\" or \"...Internet Mail...\": allow that way of "
         "sending on the settings' Email tab.",
         "Screen capture does nothing useful under Wayland; it needs an X11 desktop.",
         "What Orbelane copied to the clipboard is gone after it ends, unless a clipboard manager runs.",
         "When the settings file cannot be read, Orbelane keeps it aside as registry.reg.bad- with the date and starts "
         "with its defaults, saying so once.",
         "\"Open Help\" of this window hands a file to your desktop's opener; Debian has no program for Windows help "
         "(.hlp) files, so such a file cannot be shown.",
     }},
    {600,
     "Using Orbelane Help",
     "Using the Orbelane Help",
     0,
     "",
     {
         "Help, Index (or the toolbar button \"Load the Nolvane Embedded Help Index\") opens this window. It always "
         "opens at the index; click a title, or move through the index with the arrow keys, to show that topic.",
         "When a topic continues in another one, the line under the text says \"click on next for help on\" and names "
         "it; \"Next\" shows it. \"Previous\" goes back along the topics you reached with \"Next\", up to 25 steps. "
         "\"Index\" returns to the index.",
         "\"Copy\" copies the selected text of the topic to the clipboard.",
         "\"Print\" prints the topic shown (or the index) on the printer chosen in File, Print Setup, without a "
         "dialog, and says \"Help text printed...\"; when the job cannot begin or end it says \"Error Printing "
         "text.\".",
         "\"Font\" chooses the font of the help text and index. The window remembers its font, its position and its "
         "size for the next time.",
         "\"Open Help\" chooses a help file and hands it to your desktop's opener (xdg-open). Debian has no program "
         "for Windows help (.hlp) files; when the file cannot be opened, Orbelane names it in a message.",
         "You can type into a topic's text, but the change is gone at the next topic. \"Close\" (or Escape) closes the "
         "window.",
     }},
    {997,
     "Version History",
     "Version History",
     0,
     "",
     {
         "Orbelane 95/NT version 1.20, of 6/01/97.",
         "It follows version 1.10: when the setup wizard creates the menu item of version 1.20, it removes the item of "
         "version 1.10.",
         "The setup wizard runs once at the first start of each new version.",
     }},
};

// Gives the number prefix used by both the index lines and the link line of a page, so the two
// cannot drift apart in form. The fixed width is what lets a reader of those lines split them
// without searching: the number fills positions 0 to 2, a blank stands at 3 and the title starts
// at 4. It holds for 0 to 999. The parameter type allows up to 65535, and from 1000 on the result
// grows to four or five digits, which would shift the title.
QString ThreeDigits(std::uint16_t number)
{
    // The 3 is a minimum width, not a limit: 6 becomes "006", 10 becomes "010", 300 stays "300",
    // and 1000 would come out as "1000". The fill character is the last parameter, after the
    // number base, so the base 10 has to be written out to reach it. Without the fill the padding
    // would be blanks, and the prefix of topic 6 would start with two of them.
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

}  // namespace

// Builds one string per table entry, made of the three-digit number, a blank and the index title,
// for example "000 Orbelane 95/NT Overview" for the first and "003 Installing Orbelane" for the
// second. The three digits are the value HelpTopicPage takes, so a chosen line can be turned into
// its page without knowing its row. Here "000" is a real topic, the overview, unlike the "000"
// that closes a page without a link. The list is built anew on each call, and a caller may change
// its copy freely.
QStringList HelpIndexLines()
{
    QStringList lines;
    // Keeps the order of the table, so row n of the result belongs to entry n. That order is by
    // subject and not by number: "010 Configuring Orbelane" comes before "001 Starting the
    // Program", and topic 6 stands between 360 and 420. Sorting the strings would break up this
    // grouping. To place a new topic in the index, put its entry at the wanted spot in the table.
    // In the statement below, + binds tighter than <<, so the three parts are joined first and
    // added as a single string.
    for (const THelpTopicText& topic : kTopics)
        lines << ThreeDigits(topic.number) + QLatin1Char(' ') + QString::fromUtf8(topic.indexTitle);
    // Holds exactly as many strings as the table has entries, since no entry is skipped or merged,
    // not even one with an empty title or a repeated number.
    return lines;
}

// Lays a topic out as a flat list: the page title first, then the paragraphs and list lines in
// order, then the link line last. The text is therefore everything between the first and the last
// string, and its length is the list's size minus two. Topic 997 has three lines of text and gives
// five strings, the last being "000". An unknown number gives an empty list, which cannot be
// mistaken for a page because a found topic yields at least its title and its link line.
QStringList HelpTopicPage(std::uint16_t number)
{
    // A linear search from the front, because the table is not ordered by number; a binary search
    // would miss entries, for instance topic 1, which stands behind topic 10. The number 0 is
    // looked up like any other and finds the overview. As the table is a plain array, the result
    // is a pointer into it, so the strings are read from the table itself and the entry is not
    // copied.
    const auto* topic = std::find_if(std::begin(kTopics), std::end(kTopics),
                                     [number](const THelpTopicText& t) { return t.number == number; });
    // Has to come before the first use of the pointer: on a miss it points one past the last
    // entry, where there is nothing to read. No topic has the number 5, so HelpTopicPage(5) ends
    // here with an empty list. Callers must check for that before they take the first or the last
    // string of the result.
    if (topic == std::end(kTopics))
        return {};
    // Starts the list with one string, the title, so that position 0 is the title for every topic
    // found. The literals are read as UTF-8, here as in the index, so a text may hold characters
    // beyond ASCII as long as the compiled strings are in that encoding; the same characters in
    // another encoding would come out garbled.
    QStringList page{QString::fromUtf8(topic->pageTitle)};
    // Each element goes into the page as one string, however many literals it was written as in
    // the table, and is not wrapped here, so long paragraphs arrive as long strings. Nothing marks
    // list items apart from the "- " at the start of their own text, which is passed on unchanged.
    // Topic 170 has a single paragraph, so its page has three strings: title, paragraph and link
    // line.
    for (const char* line : topic->lines)
        page << QString::fromUtf8(line);
    // The link line is added even when there is no next topic, so that the last string can be
    // taken off without first looking at what it is. Topic 3 gives "004 Uninstalling Orbelane";
    // topic 4, whose link is 0, gives just "000" with no blank or title after it. A reader can
    // tell the two by the first three characters. The parentheses are needed because << binds
    // tighter than both != and ?:, so without them the expression would be grouped around the list
    // instead of the choice.
    page << (topic->next != 0 ? ThreeDigits(topic->next) + QLatin1Char(' ') + QString::fromUtf8(topic->nextTitle)
                              : QStringLiteral("000"));
    // At this point the list has its final form, with the link line at the end. Anything added
    // after that line would be taken for the link by code that reads the last string, so further
    // content belongs before it.
    return page;
}

// Tells whether there is still a topic to go back to. The history keeps no count: the row of
// entries has a fixed length, and a 0 marks a place that is not in use. Pop fills the place it
// frees with 0, which is what makes this test turn false once everything pushed has been taken off
// again.
bool TTopicHistory::NotEmpty() const
{
    // Looks at the whole row and not just at the front, so a 0 in front does not hide older
    // topics. After Push(3) and Push(0) the row begins 0, 3 and the result is true because of the
    // 3; a test of the first entry alone would give false. A row in which only 0 has been pushed
    // counts as empty, since that value cannot be told from an unused place.
    return std::any_of(entries_.begin(), entries_.end(), [](std::uint16_t entry) { return entry != 0; });
}

// Puts a topic at the front, so entry 0 is the newest and age grows towards the back. The row does
// not grow: once it is full, each push drops the oldest topic without notice. The help text of
// topic 600 tells users that they can go back up to 25 steps, so changing the length of the row
// means changing that sentence too. Repeated topics are not merged; pushing 3 twice takes two
// calls of Pop to undo.
void TTopicHistory::Push(std::uint16_t topic)
{
    // Moves every entry one place towards the back, leaving out the last, which is overwritten.
    // The ranges overlap, so the copy has to run from the back: with 3, 1, 0, 0 it gives 3, 3, 1,
    // 0. Copying from the front, one entry at a time, would overwrite each value before it was
    // read and spread the 3 over the whole row. The end() - 1 needs a row of at least one entry.
    std::copy_backward(entries_.begin(), entries_.end() - 1, entries_.end());
    // Must follow the shift. The shift leaves the old front in place as a duplicate of entry 1,
    // and this line replaces it: in a row of four, pushing 4 onto 3, 1, 0, 0 ends as 4, 3, 1, 0.
    // Writing the front first would lose the 3 and leave the 4 in the row twice.
    entries_[0] = topic;
}

// Drops the newest topic and lets the one before it become the front. It returns nothing and
// overwrites entry 0, so a caller that wants the topic being left behind has to read it before
// this call. On a row of zeros it changes nothing, so one call too many does no harm to the state.
void TTopicHistory::Pop()
{
    // Moves every entry but the first one place towards the front, so 4, 3, 1, 0 becomes 3, 1, 0,
    // 0. The target lies before the source here, which makes the forward copy right for the
    // overlap, the opposite of the case in Push. The last place is read but not written, so it
    // keeps its old value until the next line.
    std::copy(entries_.begin() + 1, entries_.end(), entries_.begin());
    // Matters once the row has been full. From 5, 4, 3, 1 the copy gives 4, 3, 1, 1, and clearing
    // the last place makes it 4, 3, 1, 0. Without this the 1 would be copied forward again on
    // every call, the row would end up as 1, 1, 1, 1, and NotEmpty would stay true however often
    // Pop was called.
    entries_.back() = 0;
}
