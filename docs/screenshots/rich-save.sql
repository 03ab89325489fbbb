-- A late-game save for the screenshots: over three billion in money, many cars, expensive tracks.
CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
INSERT INTO kv VALUES ('Gold', 3456789012), ('TutorialProgression', 100), ('Car Amount', 2400),
  ('Hatchback', 12), ('Sedan', 9), ('Coupe', 7), ('Wagon', 5), ('SUV', 4), ('Pickup', 3), ('Van', 2),
  ('Merge', 40), ('Income', 1), ('LastCarLevel', 6), ('AddLastCarAdOpened', 1), ('SpeedUpAdOpened', 1),
  ('AddIncomeAdOpened', 1), ('EvolveCarsAdOpened', 1), ('FeverCarAdOpened', 1), ('AutoTapAdOpened', 1), ('Size Up', 3), ('Timer', 4000), ('FirstInter', 1);
