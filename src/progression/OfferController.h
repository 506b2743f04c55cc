#pragma once
// The timed offers (double gain, automatic tapping, both hands) and the
// offline earnings.

#include "core/Singleton.h"

class OfferController : public Singleton<OfferController> {
public:
    enum class ID_BTN { X2 = 0, AUTO = 1, DUAL = 2 };

    bool isX2() const { return _isX2; }
    bool isAutoTap() const { return _isAutoTap; }
    bool isDual() const { return _isDual; }
    void OfferCall(int id);
    void ShowPopUpOffer(int id);
    void ShowOfferObject();
    void CheckTime();
    void ClaimAfk(int multi);

private:
    bool _isAutoTap = false;
    bool _isX2 = false;
    bool _isDual = false;
};
