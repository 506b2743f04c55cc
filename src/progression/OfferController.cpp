#include "progression/OfferController.h"

// Skeleton: the bodies below are placeholders until the offers are built.
void OfferController::OfferCall(int) {}
void OfferController::ShowPopUpOffer(int) {}
void OfferController::ShowOfferObject() {}
void OfferController::CheckTime() {}
void OfferController::ClaimAfk(int) {}
