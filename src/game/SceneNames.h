/*
 * Holds the scene's object names as compile-time strings, shared by the code that builds the
 * objects and the code that looks them up. A builder passes a constant when it creates an object,
 * and later code finds the object by the same constant, as buildHud does with
 * findChild(n::HeightText). The grouping says nothing about parents: the BagCell names stand among
 * the HUD's but belong to the bag's cells. Some builders join a suffix to a name, so changing a
 * string here changes those derived names too. Being inline constexpr, the constants can be
 * included by many source files without duplicate definitions.
 */
#pragma once
// The stable names of the scene's objects that a player can touch or read.
// Scripts, the bot and the tests find objects by these names; docs/scene.md
// lists what each one does.

namespace game::names {

// Character creation.
inline constexpr const char* CreationScreen = "CreationScreen";
inline constexpr const char* NameInput = "NameInput";
inline constexpr const char* MaleButton = "MaleButton";
inline constexpr const char* FemaleButton = "FemaleButton";
inline constexpr const char* StartButton = "StartButton";

// The characters.
inline constexpr const char* PlayerMale = "PlayerMale";
inline constexpr const char* PlayerFemale = "PlayerFemale";

// The HUD.
inline constexpr const char* GamePlayUI = "GamePlayUI";
// The text the game writes the money to. buildHud makes it fully transparent, so reading it gives
// the game's value while the player sees MoneyShown.
inline constexpr const char* MoneyText = "MoneyText";
inline constexpr const char* WeightText = "WeightText";
inline constexpr const char* LiftButton = "LiftButton";
// The TAP TO LIFT! text, a direct child of the HUD. A component type of the same name sits on the
// HandHint object, so keep the namespace in front when the string is meant.
inline constexpr const char* TapHint = "TapHint";
inline constexpr const char* SellButton = "SellButton";
inline constexpr const char* CurrentItem = "CurrentItem";
// Has to equal CurrentItem plus "Timer", because itemWidget makes the bar's name by that join.
inline constexpr const char* CurrentItemTimer = "CurrentItemTimer";
inline constexpr const char* NextItem = "NextItem";
inline constexpr const char* BuyGroup = "BuyGroup";
inline constexpr const char* BuyButton = "BuyButton";
// A child of BuyGroup, not of BuyButton: a search under the button does not find the price.
inline constexpr const char* BuyCostText = "BuyCostText";
inline constexpr const char* BuyGlow = "BuyGlow";
inline constexpr const char* NextItemProgress = "NextItemProgress";
inline constexpr const char* NextItemProgressBack = "NextItemProgressBack";
inline constexpr const char* FreeItemButton = "FreeItemButton";
inline constexpr const char* BuyCoinIcon = "BuyCoinIcon";
inline constexpr const char* BuyLabel = "BuyLabel";
// The BagCell names come from one cell template, so they repeat from cell to cell; look them up
// under a particular cell, not across the scene.
inline constexpr const char* BagCellNext = "BagCellNext";
inline constexpr const char* BagCellSilhouette = "BagCellSilhouette";
inline constexpr const char* BagCellPrice = "BagCellPrice";
inline constexpr const char* BagCellPriceText = "BagCellPriceText";
inline constexpr const char* BagCellLock = "BagCellLock";
// Each Running name is a group that starts hidden, and also a stem: buildHud adds Back, Track,
// Ring and Icon to it, giving for example "OfferX2RunningRing".
inline constexpr const char* OfferX2Running = "OfferX2Running";
inline constexpr const char* OfferAutoRunning = "OfferAutoRunning";
inline constexpr const char* OfferDualRunning = "OfferDualRunning";
inline constexpr const char* MoneyShown = "MoneyShown";
inline constexpr const char* UpgradeButton = "UpgradeButton";
inline constexpr const char* UpgradeBadge = "UpgradeBadge";
inline constexpr const char* UpgradeBadgeText = "UpgradeBadgeText";
inline constexpr const char* BagButton = "BagButton";
inline constexpr const char* OfferX2Button = "OfferX2Button";
inline constexpr const char* OfferAutoButton = "OfferAutoButton";
inline constexpr const char* OfferDualButton = "OfferDualButton";
inline constexpr const char* OfferX2Countdown = "OfferX2Countdown";
inline constexpr const char* OfferAutoCountdown = "OfferAutoCountdown";
inline constexpr const char* OfferDualCountdown = "OfferDualCountdown";
inline constexpr const char* HeightLine = "HeightLine";
// A child of HeightLine. buildHud looks it up by this name straight after making it, so the
// creation and the lookup must keep using the same constant.
inline constexpr const char* HeightText = "HeightText";
inline constexpr const char* BestLine = "BestLine";
inline constexpr const char* BestText = "BestText";
inline constexpr const char* HandHint = "HandHint";
inline constexpr const char* HudTop = "HudTop";
// Anchored to the top of the screen like HudTop, despite its name.
inline constexpr const char* HudMiddle = "HudMiddle";
inline constexpr const char* HudBottom = "HudBottom";
inline constexpr const char* Tutorial = "Tutorial";
inline constexpr const char* SellHint = "SellHint";
inline constexpr const char* BuyHint = "BuyHint";

// The upgrade panel; each row is <Row><Part>, e.g. "EarnRowBuy".
inline constexpr const char* FreeItemPopup = "FreeItemPopup";
inline constexpr const char* FreeItemPopupImage = "FreeItemPopupImage";
inline constexpr const char* FreeItemPopupName = "FreeItemPopupName";
inline constexpr const char* FreeItemPopupGain = "FreeItemPopupGain";
inline constexpr const char* FreeItemPopupWatch = "FreeItemPopupWatch";
inline constexpr const char* FreeItemPopupClose = "FreeItemPopupClose";
inline constexpr const char* UpgradePanel = "UpgradePanel";
inline constexpr const char* UpgradeCloseButton = "UpgradeCloseButton";
inline constexpr const char* LiftSpeedRow = "LiftSpeedRow";
inline constexpr const char* EarnRow = "EarnRow";
inline constexpr const char* AfkRow = "AfkRow";

// The bag.
inline constexpr const char* BagScreen = "BagScreen";
inline constexpr const char* BagGrid = "BagGrid";
inline constexpr const char* BagItemImage = "BagItemImage";
inline constexpr const char* BagItemName = "BagItemName";
inline constexpr const char* BagItemGain = "BagItemGain";
// One control for several actions: buildBag gives BagManager a selected, a buy and an equipped
// sprite, and a separate text for the wording.
inline constexpr const char* BagFunctionButton = "BagFunctionButton";
inline constexpr const char* BagFunctionText = "BagFunctionText";
inline constexpr const char* BagCloseButton = "BagCloseButton";

// Pop-ups; each offer pop-up has <Popup>Watch and <Popup>Close.
inline constexpr const char* PopupX2 = "PopupX2";
inline constexpr const char* PopupAuto = "PopupAuto";
inline constexpr const char* PopupDual = "PopupDual";
inline constexpr const char* NextItemPopup = "NextItemPopup";
inline constexpr const char* OfflinePopup = "OfflinePopup";
inline constexpr const char* OfflineAmountText = "OfflineAmountText";
inline constexpr const char* OfflineClaimButton = "OfflineClaimButton";
inline constexpr const char* OfflineClaimX3Button = "OfflineClaimX3Button";
inline constexpr const char* NoInternetPopup = "NoInternetPopup";
inline constexpr const char* NoInternetCloseButton = "NoInternetCloseButton";
inline constexpr const char* NoVideoPopup = "NoVideoPopup";
inline constexpr const char* NoVideoCloseButton = "NoVideoCloseButton";
inline constexpr const char* RatePopup = "RatePopup";
inline constexpr const char* RateSubmitButton = "RateSubmitButton";
inline constexpr const char* RateCloseButton = "RateCloseButton";

// The look-only feedback (Juice.cpp): its layers, the pooled pieces and
// each spring's press area.
inline constexpr const char* Effects = "Effects";
inline constexpr const char* EffectsOverlay = "EffectsOverlay";
inline constexpr const char* GainPop = "GainPop";
inline constexpr const char* Spark = "Spark";
inline constexpr const char* Confetti = "Confetti";
inline constexpr const char* PressArea = "PressArea";

} // namespace game::names
