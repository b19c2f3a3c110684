Config = { name = "demo", tickEvery = 30 }
