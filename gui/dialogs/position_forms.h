// The position and compass forms shared by the status settings pages and the native
// position dialogs (device control, Location API orientation and position).
#pragma once

#include "dialog_framework.h"
#include "status_setting.h"

void BuildDevicePositionControls(CDialogForm& form);
void ExchangeDevicePosition(CDataExchange& dx, LocationStatus& location);

void BuildCompassControls(CDialogForm& form);
void ExchangeCompass(CDataExchange& dx, Jsr179Compass& compass);
// A click on a pitch or roll box: saves the form (a failed save sets the flag) and
// switches the edit; false for other ids.
bool OnCompassClick(CDialogForm& form, Jsr179Compass& compass, int id);

void BuildLocationControls(CDialogForm& form);
void ExchangeLocation(CDataExchange& dx, Jsr179Location& location);
bool OnLocationClick(CDialogForm& form, Jsr179Location& location, int id);
void EnableLocationEdits(CDialogForm& form, const Jsr179Location& location);

// The open project's option flag (false without a project).
bool OpenProjectHasOption(int flag);
