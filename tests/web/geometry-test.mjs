// The models' geometry that a first frame does not draw comes after it: the
// scene data holds every model file and the room's geometry; the shown
// lifter's geometry is fetched as soon as the game has read the save (the
// game's scene waits for it), and the other lifter's and the items' after
// the first frame. A model whose geometry has not come is not drawn; once it
// comes the next frame draws it whole. The offline copy holds every file.
//
// The geometry's requests are held by the test (a route that answers them
// only when told), so what is drawn before and after they come is seen in
// stepped frames, whatever the machine's speed.
//
//   node --test --test-reporter=spec tests/web/geometry-test.mjs [SITE_DIR]
import assert from "node:assert/strict";
import { describe } from "node:test";
import { offlineReady, Phone, phoneTest, RETURNING_PLAYER, siteUrl, usePhones } from "./phone.mjs";

usePhones();

const GEOMETRY = /\.mesh$/;
const fileOf = (url) => new URL(url).pathname.slice(1);

// The build's geometry files beside the page (its worker's table of files).
async function buildGeometry(phone) {
  const worker = await (await phone.context.request.get(new URL("sw.js", siteUrl()).href)).text();
  const files = JSON.parse(/const FILES = (\{[\s\S]*?\});/.exec(worker)[1]);
  return Object.keys(files).filter((name) => GEOMETRY.test(name)).sort();
}

// Holds the answers to the geometry requests for which `held(file)` is
// true until `release(file)`; `requested` lists every geometry request in
// order, held or not.
async function holdGeometry(phone, held) {
  const requested = [];
  const waiting = [];
  const released = new Set();
  await phone.context.route(GEOMETRY, async (route) => {
    const file = fileOf(route.request().url());
    requested.push(file);
    if (held(file) && !released.has(file)) await new Promise((resolve) => waiting.push({ file, resolve }));
    await route.continue();
  });
  return {
    requested,
    release(which) {
      for (const w of waiting.filter((w) => which(w.file))) {
        released.add(w.file);
        w.resolve();
      }
      for (let i = waiting.length - 1; i >= 0; --i) if (released.has(waiting[i].file)) waiting.splice(i, 1);
    },
  };
}

// Waits (on the page, with the game's frames held still) until the game has
// been handed the geometry of every model in `names`.
const geometryIn = (phone, names) =>
  phone.page.waitForFunction((n) => n.every((name) => ironIdle.geometry.includes(name)), names);

const modelName = (file) => file.slice(file.lastIndexOf("/") + 1).replace(GEOMETRY, "");
const isItem = (file) => file.includes("/items/");
// The models' triangles the last frame drew (the UI's change with its texts).
const modelTriangles = async (phone) => (await phone.page.evaluate(() => ironIdle.frameStats())).modelTriangles;

// No box was drawn for a model and no file was missed.
function assertNoBoxes(phone) {
  const boxes = phone.console.filter((line) => /stands in for it/.test(line));
  assert.deepEqual(boxes, [], "a model's geometry was missed");
}

describe("the models' geometry after the first frame", { concurrency: false }, () => {
  phoneTest("a returning player's first frame needs only her geometry; the held item is drawn once its geometry comes",
            { save: { ...RETURNING_PLAYER, CURRENT_ITEM: { int: 2 }, MAXID_ITEM: { int: 3 } } }, async (phone) => {
    const files = await buildGeometry(phone);
    assert.ok(files.includes("assets/models/female.mesh") && files.includes("assets/models/male.mesh"), files.join(" "));
    assert.ok(files.filter(isItem).length >= 10, `the items' geometry is not beside the page: ${files.join(" ")}`);
    const hold = await holdGeometry(phone, (file) => file !== "assets/models/female.mesh");

    await phone.page.goto(phone.url);
    await phone.page.waitForFunction(() => window.ironIdle && (ironIdle.started || ironIdle.error));
    assert.equal(await phone.page.evaluate(() => ironIdle.error), null);
    // Started, before its first frame: her geometry is in, and nothing else was asked for.
    assert.deepEqual(hold.requested, ["assets/models/female.mesh"]);
    assert.deepEqual(await phone.page.evaluate(() => ironIdle.geometry), ["female"]);

    await phone.step(1);
    const first = await modelTriangles(phone);
    // After the first frame every other geometry file is asked for.
    for (let tries = 0; !files.every((f) => hold.requested.includes(f)); ++tries) {
      assert.ok(tries < 600, `not asked for after the first frame: ${files.filter((f) => !hold.requested.includes(f))}`);
      await phone.page.waitForTimeout(50);
    }
    await phone.step(1);
    assert.equal(await modelTriangles(phone), first, "a frame drew something of a model whose geometry had not come");

    hold.release(isItem);
    await geometryIn(phone, files.filter(isItem).map(modelName));
    await phone.step(1);
    const withItem = await modelTriangles(phone);
    assert.ok(withItem > first, `the held item was not drawn once its geometry came: ${first} triangles, then ${withItem}`);

    hold.release(() => true);
    await geometryIn(phone, ["male"]);
    await phone.step(1);
    // The hidden lifter's geometry changes nothing on screen.
    assert.equal(await modelTriangles(phone), withItem);
    assertNoBoxes(phone);
  });

  // The creation screen shows model 0; the other lifter, chosen before and
  // after its geometry came, against a page that had all of it from the start.
  phoneTest("the other lifter is not drawn until her geometry comes, then she is drawn whole", {}, async (phone) => {
    const files = await buildGeometry(phone);
    const hold = await holdGeometry(phone, (file) => file === "assets/models/female.mesh");
    await phone.load();
    await geometryIn(phone, files.filter((f) => !f.endsWith("/female.mesh")).map(modelName));
    await phone.tap("FemaleButton");
    await phone.step(10);
    const waiting = await modelTriangles(phone);
    hold.release(() => true);
    await geometryIn(phone, files.map(modelName));
    await phone.step(1);
    const whole = await modelTriangles(phone);
    assertNoBoxes(phone);

    assert.ok(whole > waiting + 1000, `she was drawn (or a box for her) before her geometry came: ${waiting} triangles, then ${whole}`);
    // The same frames on a page whose geometry all came before the choice.
    const reference = await Phone.open();
    try {
      await reference.load();
      await geometryIn(reference, files.map(modelName));
      await reference.tap("FemaleButton");
      await reference.step(10);
      await reference.step(1);
      assert.equal(whole, await modelTriangles(reference), "she is not drawn as a page that had her from the start draws her");
    } finally {
      await reference.context.close();
    }

    // Where her geometry cannot be fetched, the file is named once and her box is drawn.
    const broken = await Phone.open();
    try {
      await broken.context.route(/female\.mesh$/, (route) => route.fulfill({ status: 404, body: "" }));
      await broken.load();
      await geometryIn(broken, files.map(modelName));
      await broken.tap("FemaleButton");
      await broken.step(10);
      await broken.step(1);
      const box = await modelTriangles(broken);
      assert.ok(box > waiting && box < waiting + 100, `not her box: ${waiting} triangles without her, ${box} with it`);
      // (the worker says too that it cannot keep the build for offline play)
      const named = broken.console.filter((line) => line.includes("iron-idle: /assets/models/female.mesh"));
      assert.equal(named.length, 1, named.join("\n"));
      assert.match(named[0], /a plain box stands in for it/);
    } finally {
      await broken.context.close();
    }
  });

  phoneTest("offline, the game starts with every model's geometry from the offline copy", {}, async (phone) => {
    const files = await buildGeometry(phone);
    await phone.load();
    await geometryIn(phone, files.map(modelName));
    await offlineReady(phone.page);
    const cached = await phone.page.evaluate(async (names) => {
      const cache = await caches.open("iron-idle-" + ironIdle.build);
      return (await Promise.all(names.map(async (n) => ((await cache.match(n)) ? n : null)))).filter(Boolean);
    }, files);
    assert.deepEqual(cached, files, "the offline copy lacks geometry");

    await phone.context.setOffline(true);
    await phone.load(() => phone.page.reload());
    await geometryIn(phone, files.map(modelName));
    await phone.tap("FemaleButton");
    await phone.step(10);
    assert.ok((await modelTriangles(phone)) > 1000);
    assertNoBoxes(phone);
  });
});
