// SPDX-License-Identifier: MIT
// dualwiz: the package's installer and utilities program.
//
// Run as root by the distribution package after it has unpacked its files under /tmp/nuvon,
// it places them for the running distribution ("--ins") or sets up multi-seat operation
// ("--seats"). Started with "--uti", it switches the X configuration between the extended
// layout (the dongle's monitor as a second X screen) and the mirror layout, or uninstalls
// the package. A worker thread does the installing; a 100 ms timer in the GTK thread turns
// its progress phase into a label and a moving bar.
//
// Test seams (environment, read once at start, never set in production):
//   DUALWIZ_SANDBOX=dir  every system path lives under dir; every command, phase, dialog and
//                        window is recorded in dir/dualwiz.record; of the commands only plain
//                        file tools (cp, mv, rm, ln, chmod, mkdir) are carried out, inside dir.
//   DUALWIZ_SHOTS=dir    (sandbox only) a PNG of every window and dialog once it is drawn.
//   DUALWIZ_AUTO=yes|no  (sandbox only) a stand-in user: answers every dialog (OK, or yes/no
//                        to the reboot question) and closes each window once its work is done.
// Outside the sandbox DUALWIZ_SHOTS is ignored: the program runs as root, and its pictures
// and the record are written only into files of their own, never through a link.

#include <gtk/gtk.h>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
int gDist = 0;               // distribution code; 0 = none recognised
int gFunc = 1;               // 2 while the multi-seat installation runs
std::atomic<int> gPhase{0};  // written by the worker, read by the timers
GtkWidget* label = nullptr;  // the installer window's label
pthread_t gInsThread;        // the last worker thread started
guint gTimer = 0;            // the progress timer

void* DoInstall(void* unused);
void* DoUninstall(void* unused);
void Extended(GtkWidget* button, gpointer data);
void Mirror(GtkWidget* button, gpointer data);
void Uninstall(GtkWidget* button, gpointer data);
gboolean Progress(gpointer bar);
gboolean UninsProgress(gpointer bar);
}

namespace dualwiz {

// ---------------------------------------------------------------------------------------------
// Distributions

enum : int { kNoDist = 0, kU0804 = 1, kU0810 = 2, kU0904 = 3, kFc9 = 4, kFc10 = 5, kD502 = 6, kU0910 = 7 };

// The package's folder of each distribution code.
constexpr const char* kFolder[] = {"", "u0804", "u0810", "u0904", "fc9", "fc10", "d502", "u0910"};

bool IsFedora(int d) { return d == kFc9 || d == kFc10; }
bool IsUbuntu(int d) { return d == kU0804 || d == kU0810 || d == kU0904 || d == kU0910; }
bool IsDebian(int d) { return IsUbuntu(d) || d == kD502; }

struct Match {
    const char* text;
    int dist;
};

int FirstMatch(const char* arg, std::initializer_list<Match> order) {
    for (const Match& m : order)
        if (std::strstr(arg, m.text)) return m.dist;
    return kNoDist;
}

// "--uti" names the package folder of the installed distribution.
int DistFromUtility(const char* arg) {
    return FirstMatch(arg, {{"fc9", kFc9},
                            {"fc10", kFc10},
                            {"u0804", kU0804},
                            {"u0810", kU0810},
                            {"d502", kD502},
                            {"u0904", kU0904},
                            {"u0910", kU0910}});
}

// "--ins" and "--seats" get the distribution's name (for Fedora its kernel release) and version.
int DistFromRelease(const char* name, const char* version) {
    const int fedora = FirstMatch(name, {{"fc9", kFc9}, {"fc10", kFc10}});
    if (fedora != kNoDist) return fedora;
    return FirstMatch(version,
                      {{"8.04", kU0804}, {"8.10", kU0810}, {"5.0.2", kD502}, {"9.04", kU0904}, {"9.10", kU0910}});
}

// ---------------------------------------------------------------------------------------------
// Where commands go and where files are

struct Seams {
    std::string root;    // sandbox directory; empty in production
    std::string shots;   // screenshot directory
    std::string answer;  // stand-in user's answer to the reboot question
};
Seams gSeams;
const pthread_t gMainThread = pthread_self();
std::mutex gRecordLock;
constexpr const char kRecordFile[] = "/dualwiz.record";

bool UseSeams(const char* sandbox, const char* shots, const char* answer) {
    gSeams = Seams();
    if (sandbox && *sandbox) {
        char real[PATH_MAX];
        if (!realpath(sandbox, real) || std::strcmp(real, "/") == 0 || std::strchr(real, '\'')) return false;
        gSeams.root = real;
    }
    if (shots && !gSeams.root.empty()) gSeams.shots = shots;
    if (answer && *answer) {
        if (gSeams.root.empty()) return false;  // the stand-in user could answer "reboot" for real
        gSeams.answer = answer;
    }
    return true;
}

void ReadSeams() {
    if (!UseSeams(std::getenv("DUALWIZ_SANDBOX"), std::getenv("DUALWIZ_SHOTS"), std::getenv("DUALWIZ_AUTO"))) {
        std::fprintf(stderr,
                     "dualwiz: DUALWIZ_SANDBOX must name a directory other than / (and DUALWIZ_AUTO needs it)\n");
        std::exit(2);
    }
}

bool Sandboxed() { return !gSeams.root.empty(); }
std::string Path(const std::string& systemPath) { return gSeams.root + systemPath; }

bool WriteAll(int fd, const std::string& text);

// Opens a file of the test seams for writing: created if missing, never through a symbolic
// link, and refused unless it is a plain file with no other name (a hard link planted in a
// shared directory would let the write reach another file), and not waiting on a planted
// pipe. -1 when refused.
int OpenSeamFile(const std::string& file, int flags) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags, 0644);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        close(fd);
        return -1;
    }
    return fd;
}

void Record(const std::string& event) {
    if (!Sandboxed()) return;
    std::lock_guard<std::mutex> hold(gRecordLock);
    const int fd = OpenSeamFile(Path(kRecordFile), O_APPEND);
    if (fd < 0) return;
    const char* thread = pthread_equal(pthread_self(), gMainThread) ? "main" : "worker";
    WriteAll(fd, std::string(thread) + ": " + event + "\n");
    close(fd);
}

bool CwdInsideSandbox() {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return false;
    const std::string here = cwd;
    return here == gSeams.root || here.rfind(gSeams.root + "/", 0) == 0;
}

// In the sandbox only plain file tools are carried out, with every absolute path moved under
// its root; package, kernel, process and run-level tools are recorded and never run.
bool SandboxCommand(const std::string& command, std::string& rerooted) {
    static const char* const kFileTools[] = {"cp", "mv", "rm", "ln", "chmod", "mkdir"};
    if (command.find_first_of("$|;&`()<>'\"\\\n") != std::string::npos) return false;
    std::istringstream words(command);
    std::string tool;
    words >> tool;
    if (std::none_of(std::begin(kFileTools), std::end(kFileTools), [&](const char* t) { return tool == t; }))
        return false;
    bool modeNext = tool == "chmod";
    const bool cwdInside = CwdInsideSandbox();
    rerooted = tool;
    for (std::string w; words >> w;) {
        if (w.find("..") != std::string::npos) return false;
        if (w[0] == '/') {
            rerooted += " '" + gSeams.root + "'" + w;
        } else if (w[0] == '-' || modeNext || cwdInside) {
            rerooted += " " + w;
        } else {
            return false;  // a relative path while the working directory is outside the sandbox
        }
        if (w[0] != '-') modeNext = false;
    }
    return true;
}

// Every step is one shell command; its exit status is never looked at: a failed step stays
// undone and the next one runs.
void Run(const std::string& command) {
    std::string shell = command;
    if (Sandboxed()) {
        Record("sh " + command);
        if (!SandboxCommand(command, shell)) return;
    }
    const int status = std::system(shell.c_str());
    (void)status;
}

void ChangeDir(const std::string& dir) {
    Record("chdir " + dir);
    if (chdir(Path(dir).c_str()) != 0) {
        // the commands that follow then fail on their own
    }
}

// Leaves the terminal and the calling process, which returns at once.
void Detach() {
    if (Sandboxed()) {
        Record("daemon");
        return;
    }
    if (daemon(0, 0) != 0) {
        // stays attached and carries on
    }
}

void SetPhase(int phase) {
    gPhase = phase;
    Record("phase " + std::to_string(phase));
}

// A file exists when it can be opened for reading.
bool Readable(const std::string& systemPath) {
    FILE* f = std::fopen(Path(systemPath).c_str(), "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool ReadWhole(const std::string& systemPath, std::string& text) {
    FILE* f = std::fopen(Path(systemPath).c_str(), "r");
    if (!f) return false;
    text.clear();
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Files that are never left half-written: the X configuration in force, its saved copy, the
// layouts that are copied over it and the display manager's init script. Whoever reads one of
// them (the X server, the display manager, a later step or run) finds the old content or the
// new one, whole, whenever the program is stopped and however full the disk is.
//
// The new content goes to a work file beside the file, is flushed to the disk and only then
// takes the file's name. A failed write leaves the file as it was and removes the work file;
// a killed run leaves at most a stray work file, never a cut file.

enum class Existing { kReplace, kKeep };

bool WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

void SyncDirectoryOf(const std::string& file) {
    const int dir = open(file.substr(0, file.rfind('/') + 1).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0) return;
    fsync(dir);
    close(dir);
}

// Gives the file the text. A replaced file keeps its permissions; a new one gets modeIfNew.
// With Existing::kKeep a file that is already there, readable or not, is never touched.
bool PutFile(const std::string& systemPath, const std::string& text, mode_t modeIfNew, Existing existing) {
    const std::string file = Path(systemPath);
    std::string work = file + ".dualwiz-XXXXXX";
    const int fd = mkstemp(&work[0]);
    if (fd < 0) return false;
    struct stat old;
    const mode_t mode = stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : modeIfNew;
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && existing == Existing::kReplace) ok = rename(work.c_str(), file.c_str()) == 0;
    if (ok && existing == Existing::kKeep) ok = link(work.c_str(), file.c_str()) == 0;
    if (!ok || existing == Existing::kKeep) unlink(work.c_str());
    if (ok) SyncDirectoryOf(file);
    return ok;
}

bool WriteFile(const std::string& systemPath, const std::string& text, mode_t modeIfNew) {
    Record("write " + systemPath);
    return PutFile(systemPath, text, modeIfNew, Existing::kReplace);
}

// As cp: a new file gets the source's permissions.
bool CopyFile(const std::string& from, const std::string& to, Existing existing = Existing::kReplace) {
    Record("copy " + from + " " + to);
    std::string text;
    struct stat source;
    if (stat(Path(from).c_str(), &source) != 0 || !ReadWhole(from, text)) return false;
    return PutFile(to, text, source.st_mode & 07777, existing);
}

// ---------------------------------------------------------------------------------------------
// Text edits of the X configuration and the display manager's init script.
//
// Each edit works on whole lines of any length: a long line is carried through unchanged and
// a keyword is found wherever it stands on its line, never lost or torn apart at a read limit.

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

bool Contains(const std::string& line, const char* what) { return line.find(what) != std::string::npos; }

constexpr const char kNoScreen[] = "NO-SCREEN";

// The screen a layout's screen line names: the second piece of the line between double quotes
// (a run of quotes is one separator, a leading quote starts no piece), or NO-SCREEN. The name
// is taken whole, however long: a cut name would place the dongle's screen beside a screen
// that does not exist.
std::string ScreenIdentifier(const std::string& line) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : line) {
        if (c != '"') {
            piece += c;
            continue;
        }
        if (!piece.empty()) pieces.push_back(piece);
        piece.clear();
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces.size() >= 2 ? pieces[1] : kNoScreen;
}

// The dongle's monitor as a second X screen, served by the package's X video driver.
constexpr const char kExtendedFragment[] =
    "\n#BRX-USB-Screen\n"
    "Section \"Device\"\n"
    "\tIdentifier \"zorvek-plus\"\n"
    "\tDriver \"ravix\"\n"
    "EndSection\n\n"
    "Section \"Screen\"\n"
    "\tIdentifier \"BRX-USB-Screen\"\n"
    "\tDevice \"zorvek-plus\"\n"
    "\tDefaultDepth 24\n"
    "EndSection\n\n";

std::string LayoutLine(const std::string& screen) { return "\tScreen\t\"BRX-USB-Screen\" leftof \"" + screen + "\"\n"; }

// Places the dongle's screen left of the first screen of every ServerLayout section and
// appends its Device and Screen sections.
std::string ExtendedConfiguration(const std::string& conf) {
    const std::vector<std::string> lines = Lines(conf);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (!Contains(lines[i], "\"ServerLayout\"")) continue;
        while (++i < lines.size()) {
            out += lines[i];
            if (Contains(lines[i], "Screen")) {
                const std::string screen = ScreenIdentifier(lines[i]);
                if (screen != kNoScreen) out += LayoutLine(screen);
                break;
            }
            if (Contains(lines[i], "EndSection")) break;
        }
    }
    return out + kExtendedFragment;
}

constexpr const char kLoadLine[] = "\tLoad \"ravixclone\"\n";

// Loads the mirroring X module from every Module section, or from a new one at the end.
std::string MirrorConfiguration(const std::string& conf) {
    std::string out;
    bool loaded = false;
    for (const std::string& line : Lines(conf)) {
        out += line;
        if (!Contains(line, "\"Module\"")) continue;
        out += kLoadLine;
        loaded = true;
    }
    if (!loaded) out += std::string("\nSection \"Module\"\n") + kLoadLine + "EndSection\n\n";
    return out;
}

// The display manager's init script, loading the dongle's kernel module and starting the seat
// program before its "set -e".
std::string SeatInitScript(const std::string& script) {
    std::string out;
    for (const std::string& line : Lines(script)) {
        if (Contains(line, "set -e")) out += "/sbin/insmod /lib/modules/ravixvga.ko\n/bin/seatMux\n";
        out += line;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Install and uninstall procedures (worker thread: no GTK here, progress only through gPhase)

const std::string kPackage = "/tmp/nuvon";
const std::string kXDrivers = "/usr/lib/xorg/modules/drivers";
const std::string kXModules = "/usr/lib/xorg/modules";
const std::string kApplications = "/usr/share/applications";
const std::string kXConf = "/etc/X11/xorg.conf";
const std::string kSavedXConf = "/etc/X11/xorg.conf.orig";
const std::string kLibgio = "/usr/lib/libgio-2.0.so.0.2000.1";
const std::string kSavedLibgio = "/usr/lib/libgio-2.0.so.0.2000.1.orig";
const std::string kGdm = "/etc/init.d/gdm";
const std::string kSavedGdm = "/etc/init.d/gdm.orig";
const std::string kGraftArgs =
    "/lib/modules/$(uname -r)/kernel/drivers/usb/misc/sisusbvga/sisusbvga.ko /lib/modules/ravixvga.ko";

// The multi-seat installation reports a missing display-manager init script, or one that
// could not be saved or rewritten (and was left as it was), with these phases.
constexpr int kPhaseNoInitScript = -1;
constexpr int kPhaseInitScriptNotWritten = -2;

void Copy(const std::string& source, const std::string& destination) {
    Run("cp " + kPackage + "/" + source + " " + destination);
}

void Remove(const std::string& path) { Run("rm " + path); }

void CopyXDriverAndModule(const std::string& folder) {
    Copy(folder + "/ravix_drv.so", kXDrivers);
    Copy(folder + "/libravixclone.so", kXModules);
}

// The configuration from before the first installation is kept once and never overwritten.
void SaveXConfiguration() {
    if (!Readable(kSavedXConf)) CopyFile(kXConf, kSavedXConf, Existing::kKeep);
}

// The saved configuration takes the place of the one in force in one rename, so there is
// always one; without a saved copy the system goes back to running without any.
void RestoreXConfiguration() {
    if (Readable(kSavedXConf))
        Run("mv " + kSavedXConf + " " + kXConf);
    else
        Remove(kXConf);
}

void InstallLayouts(const std::string& folder) {
    CopyFile(kPackage + "/" + folder + "/extended", "/etc/X11/extended");
    CopyFile(kPackage + "/" + folder + "/mirror", "/etc/X11/mirror");
}

void InstallFedora() {
    const std::string d = kFolder[gDist];
    SetPhase(0);
    Copy(d + "/ravixvga.ko", "/lib/modules");
    CopyXDriverAndModule(d);
    Run(kPackage + "/modgraft " + kGraftArgs);
    Copy("libgnome-desktop-2.so.2", "/usr/lib");
    if (gDist == kFc10) InstallLayouts("fc10");
    Copy("dualwiz", "/usr/bin");
    Copy("nuvon-display-properties", "/usr/local/bin");
    Copy(d + "/dopixport", "/usr/local/bin");
    Copy("pam_pixport", "/etc/pam.d/pixport");
    Copy("security_pixport", "/etc/security/console.apps/pixport");
    ChangeDir("/usr/bin");
    Run("ln -s consolehelper pixport");
    Copy("PIXPORT.desktop", kApplications);
    Copy("lumo.desktop", kApplications);
    SetPhase(2);
    SaveXConfiguration();
    SetPhase(4);
    Run("desktop-file-install " + kApplications + "/PIXPORT.desktop");
    Run("desktop-file-install " + kApplications + "/lumo.desktop");
    Run("chmod 1777 /tmp");
    SetPhase(5);
}

// Hooks the dongle's kernel module and the seat program into the display manager's init
// script. The script as the system had it is saved once as gdm.orig and every later run
// starts from that copy. Without any init script nothing is written: the phase tells the
// window, which says so.
//
// The script is saved by a copy rather than moved aside, and rewritten in place in one rename:
// the display manager has its script at every moment.
void InstallSeats() {
    Copy("seatMux", "/bin");
    std::string script;
    if (!ReadWhole(kSavedGdm, script)) {
        if (!ReadWhole(kGdm, script)) {
            SetPhase(kPhaseNoInitScript);
            return;
        }
        if (!CopyFile(kGdm, kSavedGdm, Existing::kKeep)) {
            SetPhase(kPhaseInitScriptNotWritten);
            return;
        }
    }
    if (!WriteFile(kGdm, SeatInitScript(script), 0755)) {
        SetPhase(kPhaseInitScriptNotWritten);
        return;
    }
    Run("chmod +x " + kGdm);
    SetPhase(4);
}

void InstallDebian() {
    const std::string d = kFolder[gDist];
    SetPhase(0);
    if (gDist == kU0804 || gDist == kD502) {
        Copy(d + "/ravixvga.ko", "/lib/modules");
        CopyXDriverAndModule(d);
    } else {
        ChangeDir(kPackage + "/KernelDrv");
        Run("make install");
        CopyXDriverAndModule(d);
        Run("rm -r " + kPackage + "/KernelDrv");
    }
    if (gDist == kU0804) {
        Copy("modgraft", "/usr/local/bin");
        Run("modgraft " + kGraftArgs);
        Remove("/usr/local/bin/modgraft");
    }
    if (gFunc == 2) {
        InstallSeats();
        return;
    }
    const bool ubuntu = IsUbuntu(gDist);
    if (ubuntu) Copy("libgnome-desktop-2.so.2", "/usr/lib");
    const std::string layouts = gDist == kD502 ? kFolder[kU0810] : d;
    InstallLayouts(layouts);
    Copy("dualwiz", "/usr/local/bin");
    if (ubuntu) Copy("nuvon-display-properties", "/usr/local/bin");
    Copy("edid", "/etc");
    Copy(d + "/dopixport", "/usr/local/bin");
    if (ubuntu) {
        Copy("PIXPORT.desktop", kApplications);
        Copy("lumo.desktop", kApplications);
    } else {
        Copy("d502/PIXPORT.desktop", kApplications);
    }
    SetPhase(1);
    SaveXConfiguration();
    SetPhase(3);
    Run("desktop-file-install " + kApplications + "/PIXPORT.desktop");
    if (ubuntu) Run("desktop-file-install " + kApplications + "/lumo.desktop");
    Run("chmod 1777 /tmp");
    if (gDist == kU0904) {
        if (!Readable(kSavedLibgio)) Run("mv " + kLibgio + " " + kSavedLibgio);
        Copy("u0904/libgio-2.0.so.0.2000.1", "/usr/lib");
    }
    SetPhase(4);
}

// The files both groups remove first: kernel module, X video driver and X module.
void RemoveDriverFiles() {
    Remove("/lib/modules/ravixvga.ko");
    Remove(kXDrivers + "/ravix_drv.so");
    Remove(kXModules + "/libravixclone.so");
}

void UninstallFedora() {
    RemoveDriverFiles();
    if (gDist == kFc10) Remove("/usr/lib/libgnome-desktop-2.so.2");
    for (const char* path :
         {"/etc/X11/extended", "/etc/X11/mirror", "/usr/bin/dualwiz", "/usr/local/bin/nuvon-display-properties",
          "/usr/local/bin/dopixport", "/usr/share/applications/PIXPORT.desktop", "/usr/share/applications/lumo.desktop",
          "/etc/pam.d/pixport", "/etc/security/console.apps/pixport", "/usr/bin/pixport"})
        Remove(path);
    RestoreXConfiguration();
    Run("rpm -e $(rpm -qa|grep nuvon)");
}

void UninstallDebian() {
    const bool ubuntu = IsUbuntu(gDist);
    RemoveDriverFiles();
    if (ubuntu && gDist != kU0804) Remove("/usr/lib/libgnome-desktop-2.so.2");
    Remove("/etc/X11/extended");
    Remove("/etc/X11/mirror");
    Remove("/usr/local/bin/dualwiz");
    if (ubuntu) Remove("/usr/local/bin/nuvon-display-properties");
    Remove("/usr/local/bin/dopixport");
    Remove("/usr/share/applications/PIXPORT.desktop");
    if (ubuntu) Remove("/usr/share/applications/lumo.desktop");
    Remove("/etc/edid");
    RestoreXConfiguration();
    if (gDist == kU0904) Run("mv " + kSavedLibgio + " " + kLibgio);
    Run("dpkg -r nuvon");
}

// The installer runs as root and copies from /tmp/nuvon, below the world-writable /tmp. Only
// a tree that belongs to root (or to whoever runs the program) and that nobody else can write
// or redirect is used, so another local user cannot have their own files installed.
bool TrustedTree(const std::string& shown, std::string& why) {
    const auto refuse = [&](const char* reason) {
        why = shown + reason;
        return false;
    };
    const std::string real = Path(shown);
    struct stat st;
    if (lstat(real.c_str(), &st) != 0) return refuse(" is missing");
    if (S_ISLNK(st.st_mode)) return refuse(" is a symbolic link");
    if (st.st_uid != 0 && st.st_uid != geteuid()) return refuse(" does not belong to root");
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return refuse(" can be written by other users");
    if (!S_ISDIR(st.st_mode)) return true;
    DIR* dir = opendir(real.c_str());
    if (!dir) return refuse(" cannot be read");
    bool trusted = true;
    while (trusted) {
        const dirent* entry = readdir(dir);
        if (!entry) break;
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            trusted = TrustedTree(shown + "/" + entry->d_name, why);
    }
    closedir(dir);
    return trusted;
}

// ---------------------------------------------------------------------------------------------
// Screenshots and the stand-in user of the tests

constexpr const char kNameKey[] = "dualwiz-name";
constexpr const char kRoleKey[] = "dualwiz-role";
constexpr const char kAnswerKey[] = "dualwiz-answer";
constexpr const char kSeenKey[] = "dualwiz-seen";
constexpr const char kDrawnKey[] = "dualwiz-drawn";

enum Role { kDialogRole = 1, kInstallerRole, kUtilitiesRole };

void Shot(GtkWidget* widget, const std::string& name) {
    GdkWindow* window = gtk_widget_get_window(widget);
    if (gSeams.shots.empty() || !window) return;
    gdk_window_invalidate_rect(window, nullptr, TRUE);
    gdk_window_process_updates(window, TRUE);
    gdk_flush();
    gint width = 0, height = 0;
    gdk_drawable_get_size(window, &width, &height);
    GdkPixbuf* image = gdk_pixbuf_get_from_drawable(nullptr, window, nullptr, 0, 0, 0, 0, width, height);
    if (!image) return;
    gchar* png = nullptr;
    gsize size = 0;
    const bool encoded = gdk_pixbuf_save_to_buffer(image, &png, &size, "png", nullptr, nullptr);
    g_object_unref(image);
    if (!encoded) return;
    const int fd = OpenSeamFile(gSeams.shots + "/" + name + ".png", 0);
    if (fd >= 0) {
        if (ftruncate(fd, 0) == 0) WriteAll(fd, std::string(png, size));
        close(fd);
    }
    g_free(png);
}

gboolean OnFirstDrawn(gpointer data) {
    GtkWidget* widget = GTK_WIDGET(data);
    if (gtk_widget_get_realized(widget)) {
        Shot(widget, static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kNameKey)));
        g_object_set_data(G_OBJECT(widget), kDrawnKey, GINT_TO_POINTER(1));
        const int role = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kRoleKey));
        if (!gSeams.answer.empty() && role == kDialogRole) {
            const gint response = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kAnswerKey));
            Record(std::string("answer ") + (response == GTK_RESPONSE_YES  ? "yes"
                                             : response == GTK_RESPONSE_NO ? "no"
                                                                           : "ok"));
            gtk_dialog_response(GTK_DIALOG(widget), response);
        } else if (!gSeams.answer.empty() && role == kUtilitiesRole) {
            Record("close");
            gtk_widget_destroy(widget);
        }
    }
    g_object_unref(widget);
    return FALSE;
}

gboolean OnExposed(GtkWidget* widget, GdkEventExpose*, gpointer) {
    if (!g_object_get_data(G_OBJECT(widget), kSeenKey)) {
        g_object_set_data(G_OBJECT(widget), kSeenKey, GINT_TO_POINTER(1));
        g_idle_add(OnFirstDrawn, g_object_ref(widget));
    }
    return FALSE;
}

void WatchFirstDraw(GtkWidget* widget, const std::string& name, Role role) {
    if (gSeams.shots.empty() && gSeams.answer.empty()) return;
    g_object_set_data_full(G_OBJECT(widget), kNameKey, g_strdup(name.c_str()), g_free);
    g_object_set_data(G_OBJECT(widget), kRoleKey, GINT_TO_POINTER(role));
    g_signal_connect_after(widget, "expose-event", G_CALLBACK(OnExposed), nullptr);
}

// The stand-in user closes the installer window once the installation is complete and the
// window has been drawn and has grown to fit the new label (a later tick, if not yet).
void StandInClosesWhenDone(GtkProgressBar* bar) {
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(bar));
    if (gSeams.answer.empty() || !g_object_get_data(G_OBJECT(window), kDrawnKey)) return;
    GtkRequisition wanted;
    gtk_widget_size_request(window, &wanted);
    GtkAllocation has;
    gtk_widget_get_allocation(window, &has);
    if (has.width < wanted.width || has.height < wanted.height) return;
    Shot(window, static_cast<const char*>(g_object_get_data(G_OBJECT(window), kNameKey)) + std::string("-completed"));
    Record("close");
    gtk_widget_destroy(window);
}

std::string Slug(const char* text) {
    std::string slug;
    for (const char* c = text; *c && slug.size() < 40; ++c)
        slug += std::isalnum(static_cast<unsigned char>(*c)) ? static_cast<char>(std::tolower(*c)) : '-';
    return "dialog-" + slug;
}

// ---------------------------------------------------------------------------------------------
// Windows, dialogs and progress (GTK thread)

constexpr const char kStartInstall[] = "Start Nuvon Post Installation";
constexpr const char kStartSeats[] = "Start Nuvon-SeatMux Post Installation";
constexpr const char kNoDistribution[] = "no matching distribution";
constexpr const char kCompleted[] = "Installation Completed";
constexpr const char kKillPackageInstaller[] = "kill -9 $(ps -aux|grep python|grep gdebi-gtk|awk '{print $2}')";
constexpr const char kRebootQuestion[] =
    "BRX-SeatMux will take effect after rebooting. Please set up well all seats (pixport/mouse/kb.) "
    "Would you like to reboot now?";
constexpr const char kNoInitScript[] =
    "The display manager's init script /etc/init.d/gdm is missing: multi-seat operation was not set up.";
constexpr const char kInitScriptNotWritten[] =
    "The display manager's init script /etc/init.d/gdm could not be saved or rewritten; it was left as it "
    "was and multi-seat operation was not set up.";

bool gWorkerStarted = false;

// Modal, without parent; run to completion, then destroyed.
gint Message(GtkMessageType type, GtkButtonsType buttons, const char* text) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, buttons, "%s", text);
    Record(std::string("dialog ") + (type == GTK_MESSAGE_ERROR ? "error " : "info ") + text);
    const gint standIn = buttons != GTK_BUTTONS_YES_NO ? GTK_RESPONSE_OK
                         : gSeams.answer == "yes"      ? GTK_RESPONSE_YES
                                                       : GTK_RESPONSE_NO;
    g_object_set_data(G_OBJECT(dialog), kAnswerKey, GINT_TO_POINTER(standIn));
    WatchFirstDraw(dialog, Slug(text), kDialogRole);
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return response;
}

// Closing a window ends the program (once the worker it started has finished its step list,
// so that no installation is cut off half-way).
void OnWindowClosed(GtkWidget*, gpointer) {
    if (gTimer) g_source_remove(gTimer);
    gTimer = 0;
    if (gtk_main_level() > 0) gtk_main_quit();
}

GtkWidget* NewWindow(const char* title, std::initializer_list<GtkWidget*> children) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_container_set_border_width(GTK_CONTAINER(window), 32);
    GtkWidget* box = gtk_vbox_new(TRUE, 5);
    for (GtkWidget* child : children) gtk_box_pack_start(GTK_BOX(box), child, TRUE, TRUE, 5);
    gtk_container_add(GTK_CONTAINER(window), box);
    g_signal_connect(window, "destroy", G_CALLBACK(OnWindowClosed), nullptr);
    return window;
}

GtkWidget* BuildInstallerWindow(const char* title, GtkWidget** bar) {
    label = gtk_label_new("copy all needs");
    *bar = gtk_progress_bar_new();
    return NewWindow(title, {label, gtk_hseparator_new(), *bar});
}

GtkWidget* BuildUtilitiesWindow(GtkWidget** bar) {
    GtkWidget* extended = gtk_button_new_with_label("Extended");
    GtkWidget* mirror = gtk_button_new_with_label("Mirror");
    GtkWidget* uninstall = gtk_button_new_with_label("Uninstall");
    g_signal_connect(extended, "clicked", G_CALLBACK(Extended), nullptr);
    g_signal_connect(mirror, "clicked", G_CALLBACK(Mirror), nullptr);
    g_signal_connect(uninstall, "clicked", G_CALLBACK(Uninstall), nullptr);
    *bar = gtk_progress_bar_new();
    return NewWindow("Zorvek Q-duo Utilities", {extended, mirror, uninstall, gtk_hseparator_new(), *bar});
}

// The bar grows from 0.1 to 0.8 in eight ticks, then restarts at 0.1 from the other side.
void BarStep(GtkProgressBar* bar) {
    float f = static_cast<float>(gtk_progress_bar_get_fraction(bar));
    if (f >= 0.8f) {
        f = 0;
        const GtkProgressBarOrientation o = gtk_progress_bar_get_orientation(bar);
        if (o == GTK_PROGRESS_LEFT_TO_RIGHT)
            gtk_progress_bar_set_orientation(bar, GTK_PROGRESS_RIGHT_TO_LEFT);
        else if (o == GTK_PROGRESS_RIGHT_TO_LEFT)
            gtk_progress_bar_set_orientation(bar, GTK_PROGRESS_LEFT_TO_RIGHT);
    }
    f += 0.1f;
    gtk_progress_bar_set_fraction(bar, f);
}

void StartWorker(void* (*body)(void*)) {
    if (pthread_create(&gInsThread, nullptr, body, nullptr) == 0) gWorkerStarted = true;
}

void JoinWorker() {
    if (gWorkerStarted) pthread_join(gInsThread, nullptr);
    gWorkerStarted = false;
}

void ShowWindow(GtkWidget* window) {
    gtk_widget_show_all(window);
    Record(std::string("window ") + gtk_window_get_title(GTK_WINDOW(window)));
}

int RunInstaller(const char* title, const char* shotName) {
    std::string why;
    if (!TrustedTree(kPackage, why)) {
        Message(GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, ("Nothing was installed: " + why + ".").c_str());
        return 1;
    }
    GtkWidget* bar = nullptr;
    GtkWidget* window = BuildInstallerWindow(title, &bar);
    WatchFirstDraw(window, shotName, kInstallerRole);
    StartWorker(DoInstall);
    gTimer = g_timeout_add(100, Progress, bar);
    ShowWindow(window);
    gtk_main();
    JoinWorker();
    return 0;
}

int RunUtilities() {
    GtkWidget* bar = nullptr;
    GtkWidget* window = BuildUtilitiesWindow(&bar);
    WatchFirstDraw(window, "utilities", kUtilitiesRole);
    gTimer = g_timeout_add(100, UninsProgress, bar);
    ShowWindow(window);
    gtk_main();
    JoinWorker();
    return 0;
}

void SetDist(int dist) {
    gDist = dist;
    Record("distribution " + std::to_string(dist));
}

int Install(const char* name, const char* version) {
    std::printf("%s\n%s\n", name, version);
    std::fflush(stdout);
    SetDist(DistFromRelease(name, version));
    if (IsDebian(gDist)) {
        if (gDist != kD502) Detach();
        Message(GTK_MESSAGE_INFO, GTK_BUTTONS_OK, kStartInstall);
        if (gDist != kD502) Run(kKillPackageInstaller);
    } else if (IsFedora(gDist)) {
        Detach();
        Message(GTK_MESSAGE_INFO, GTK_BUTTONS_OK, kStartInstall);
    } else {
        Message(GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, kNoDistribution);
        return 0;
    }
    return RunInstaller("Nuvon Post Installer", "installer");
}

int InstallSeatsFor(const char* name, const char* version) {
    gFunc = 2;
    SetDist(DistFromRelease(name, version));
    if (gDist != kU0904) {
        Message(GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, kNoDistribution);
        return 0;
    }
    Detach();
    Message(GTK_MESSAGE_INFO, GTK_BUTTONS_OK, kStartSeats);
    Run(kKillPackageInstaller);
    return RunInstaller("Nuvon-SeatMux Post Installer", "seat-installer");
}

int DualwizMain(int argc, char** argv) {
    gtk_init(&argc, &argv);
    ReadSeams();
    const int args = argc - 1;
    if (args == 0 || args >= 4) return RunUtilities();
    if (args == 1) return 0;
    const std::string first = argv[1];
    if (args == 2) {
        if (first == "--msg") {
            if (std::strcmp(argv[2], "kernel_mismatch") == 0)
                Message(GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "warning: no matching kernel");
            else if (std::strcmp(argv[2], "gdp") == 0)
                Message(GTK_MESSAGE_INFO, GTK_BUTTONS_OK, kStartInstall);
            return 0;
        }
        if (first != "--uti") return 0;
        gPhase = 0;
        SetDist(DistFromUtility(argv[2]));
        return RunUtilities();
    }
    if (first == "--ins") return Install(argv[2], argv[3]);
    if (first == "--seats") return InstallSeatsFor(argv[2], argv[3]);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Layout switching (GTK thread; blocks the window while its commands run)

struct Layout {
    const char* file;                         // the prepared layout
    const char* work;                         // work file of its generation
    std::string (*edit)(const std::string&);  // the edit of the saved configuration
};

constexpr Layout kExtendedLayout = {"/etc/X11/extended", "/etc/X11/.extended", ExtendedConfiguration};
constexpr Layout kMirrorLayout = {"/etc/X11/mirror", "/etc/X11/.mirror", MirrorConfiguration};

// Generates a layout from the configuration saved at installation. The edited text is
// written to the work file, and only a complete work file becomes the layout, so a layout
// that exists is always a finished one. When the saved configuration is missing, or the
// layout cannot be written, the user is told and xorg.conf is left alone.
bool GenerateLayout(const Layout& layout) {
    const std::string file = layout.file;
    if (!Readable(kSavedXConf)) {
        Message(GTK_MESSAGE_ERROR, GTK_BUTTONS_OK,
                ("Cannot create " + file + ": the saved X configuration " + kSavedXConf +
                 " is missing. The X configuration was left unchanged.")
                    .c_str());
        return false;
    }
    std::string conf;
    if (!ReadWhole(kSavedXConf, conf) || !WriteFile(layout.work, layout.edit(conf), 0644) ||
        !CopyFile(layout.work, file)) {
        Message(GTK_MESSAGE_ERROR, GTK_BUTTONS_OK,
                ("Cannot create " + file + ". The X configuration was left unchanged.").c_str());
        return false;
    }
    return true;
}

// A layout that cannot be read or copied whole leaves the configuration in force as it was.
void CopyOverXConf(const Layout& layout) { CopyFile(layout.file, kXConf); }

// Leaves the graphical run level and enters it again, so the X server restarts.
void RestartRunLevel() {
    Run("init 3");
    Run("init 5");
}

// Ends the X server; the display manager starts it again with the new configuration.
void EndXServer() { Run("kill -9 $(pidof X)"); }

void SwitchLayout(const Layout& layout) {
    if (gDist == kFc9 && !Readable(layout.file) && !GenerateLayout(layout)) return;
    CopyOverXConf(layout);
    RestartRunLevel();
}

}  // namespace dualwiz

using namespace dualwiz;

void* DoInstall(void*) {
    if (IsFedora(gDist))
        InstallFedora();
    else if (IsDebian(gDist))
        InstallDebian();
    return nullptr;
}

void* DoUninstall(void*) {
    SetPhase(1);
    if (IsFedora(gDist))
        UninstallFedora();
    else if (IsDebian(gDist))
        UninstallDebian();
    Run("rm /home/.zorvek*");
    SetPhase(2);
    return nullptr;
}

void Extended(GtkWidget*, gpointer) {
    if (!IsDebian(gDist)) return SwitchLayout(kExtendedLayout);
    CopyOverXConf(kExtendedLayout);
    EndXServer();
}

void Mirror(GtkWidget*, gpointer) {
    if (!IsDebian(gDist)) return SwitchLayout(kMirrorLayout);
    CopyOverXConf(kMirrorLayout);
    EndXServer();
    CopyOverXConf(kMirrorLayout);
    RestartRunLevel();
}

void Uninstall(GtkWidget*, gpointer) { StartWorker(DoUninstall); }

gboolean Progress(gpointer data) {
    GtkProgressBar* bar = GTK_PROGRESS_BAR(data);
    const int phase = gPhase;
    const char* text = nullptr;
    if (IsFedora(gDist)) {
        if (phase == 5) {
            gtk_label_set_text(GTK_LABEL(label), kCompleted);
            gtk_progress_bar_set_fraction(bar, 1.0);
            StandInClosesWhenDone(bar);
            return TRUE;
        }
        text = phase == 2 ? "process xorg.conf" : phase == 4 ? "create shortcuts" : nullptr;
    } else if (IsDebian(gDist)) {
        if (phase == 4) {
            gtk_label_set_text(GTK_LABEL(label), kCompleted);
            gtk_progress_bar_set_fraction(bar, 1.0);
            if (gFunc != 2) {
                StandInClosesWhenDone(bar);
                return TRUE;
            }
            if (Message(GTK_MESSAGE_INFO, GTK_BUTTONS_YES_NO, kRebootQuestion) == GTK_RESPONSE_YES) Run("reboot");
            std::exit(0);
        }
        if (phase == kPhaseNoInitScript || phase == kPhaseInitScriptNotWritten) {
            gtk_label_set_text(GTK_LABEL(label), "Installation failed");
            Message(GTK_MESSAGE_ERROR, GTK_BUTTONS_OK,
                    phase == kPhaseNoInitScript ? kNoInitScript : kInitScriptNotWritten);
            std::exit(1);
        }
        text = phase == 1 ? "process xorg.conf" : phase == 3 ? "create shortcuts" : nullptr;
    } else {
        return TRUE;
    }
    if (text) gtk_label_set_text(GTK_LABEL(label), text);
    BarStep(bar);
    return TRUE;
}

gboolean UninsProgress(gpointer data) {
    GtkProgressBar* bar = GTK_PROGRESS_BAR(data);
    switch (gPhase) {
        case 0: gtk_progress_bar_set_fraction(bar, 0); break;
        case 1: BarStep(bar); break;
        case 2: std::exit(0);
        default: gtk_progress_bar_set_fraction(bar, gtk_progress_bar_get_fraction(bar));
    }
    return TRUE;
}

#ifndef DUALWIZ_NO_MAIN
int main(int argc, char** argv) { return dualwiz::DualwizMain(argc, argv); }
#endif
