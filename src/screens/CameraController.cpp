#include "screens/CameraController.h"

// Skeleton: the bodies below are placeholders until the rig is built.
void CameraController::upDateCam() {}
bool CameraController::IsPointerOverUIObject() const { return false; }
