// SPDX-License-Identifier: MIT
// What the tests reach inside dualwiz.cpp, which is compiled into them without its main.
#pragma once

#include <gtk/gtk.h>

#include <atomic>
#include <string>

extern "C" {
extern int gDist;
extern int gFunc;
extern std::atomic<int> gPhase;
extern GtkWidget* label;

void* DoInstall(void* unused);
void* DoUninstall(void* unused);
void Extended(GtkWidget* button, gpointer data);
void Mirror(GtkWidget* button, gpointer data);
gboolean Progress(gpointer bar);
gboolean UninsProgress(gpointer bar);
}

namespace dualwiz {
bool UseSeams(const char* sandbox, const char* shots, const char* answer);
int DistFromUtility(const char* arg);
int DistFromRelease(const char* name, const char* version);
std::string ExtendedConfiguration(const std::string& conf);
std::string MirrorConfiguration(const std::string& conf);
std::string SeatInitScript(const std::string& script);
void BarStep(GtkProgressBar* bar);
GtkWidget* BuildInstallerWindow(const char* title, GtkWidget** bar);
void Shot(GtkWidget* widget, const std::string& name);
void Record(const std::string& event);
}  // namespace dualwiz
