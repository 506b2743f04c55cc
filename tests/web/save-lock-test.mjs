// One save, one game: a second tab of the game on the same site says that
// the game is open in another tab, loads no game and writes nothing; once
// the first tab is gone the next one plays the save. A storage whose calls
// throw is not taken for an empty save.
import assert from "node:assert/strict";
import { describe } from "node:test";
import { phoneTest, RETURNING_PLAYER, usePhones } from "./phone.mjs";

usePhones();

const savedEntries = (page) => page.evaluate(() => {
  const out = {};
  for (let i = 0; i < localStorage.length; ++i) {
    const k = localStorage.key(i);
    if (k.startsWith("iron-idle.pref.")) out[k] = localStorage.getItem(k);
  }
  return out;
});

describe("one tab plays the save", { concurrency: false }, () => {
  // Seeded once for the browser context: the second tab's own start must
  // not write it again.
  phoneTest("a second tab says the game is open in another tab and writes nothing", {
    initScript: () => {
      if (localStorage.getItem("iron-idle.pref.NAME")) return;
      const save = { NAME: { string: "Robin" }, PLAYER_MODEL: { int: 1 }, MONEY: { float: 25 } };
      for (const [key, value] of Object.entries(save)) localStorage.setItem("iron-idle.pref." + key, JSON.stringify(value));
    },
  }, async (phone) => {
      await phone.load();
      await phone.play(1);
      const before = await savedEntries(phone.page);
      assert.ok(Object.keys(before).length > 0, "the first tab saved nothing");

      const second = await phone.context.newPage();
      await second.goto(phone.url);
      await second.waitForSelector("#message:not([hidden])");
      assert.match(await second.textContent("#message"), /open in another tab/);
      assert.equal(await second.evaluate(() => typeof window._iron_state), "undefined");
      assert.equal(await second.evaluate(() => ironIdle.started), false, "the second tab started the game");
      assert.deepEqual(await savedEntries(second), before, "the second tab changed the save");

      // The first tab plays on; once it is closed, a new tab plays the save.
      await phone.play(1);
      await phone.page.close();
      await second.close();
      phone.page = await phone.context.newPage();
      await phone.load();
      assert.equal((await phone.state()).name, "Robin");
    });

  phoneTest("a storage whose listing throws is named, not taken for a new game, and not offered to be set aside", {
    save: RETURNING_PLAYER,
    initScript: () => {
      Storage.prototype.key = function () { throw new DOMException("storage is failing", "UnknownError"); };
    },
  }, async ({ page, url }) => {
    await page.goto(url);
    await page.waitForSelector("#message:not([hidden])");
    assert.match(await page.textContent("#message"), /cannot be read/);
    assert.equal(await page.isHidden("#message button"), true, "a save that was not read is offered to be set aside");
    const money = await page.evaluate(() => localStorage.getItem("iron-idle.pref.MONEY"));
    assert.equal(money, JSON.stringify(RETURNING_PLAYER.MONEY), "the save was changed");
  });
});
