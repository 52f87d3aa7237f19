-- Key bindings of the game's actions. A bind is "DEVICE-KEY": DEVICE is PAD_0 to PAD_8,
-- KEYBOARD, MOUSE or ANY_PAD (the key on every pad); names ignore letter case. A combo binds
-- up to three keys that must be held together. The MULTI actions take every set's binds at
-- start-up, whatever is written for them here.
inputMap =
{
	actionStructVector =
	{
		{
			action = "DEBUG_PROFILER",
			binds = { "KEYBOARD-F1" },
			comboBinds =
			{
				{ CKeyString = { "PAD_0-L1", "PAD_0-R1" } },
			},
		},
		{
			action = "K1_LEFT",
			binds = { "KEYBOARD-LEFT" },
			comboBinds = { },
		},
		{
			action = "K2_LEFT",
			binds = { "KEYBOARD-A" },
			comboBinds = { },
		},
		{
			action = "PAD0_LEFT",
			binds = { "PAD_0-LEFT", "PAD_0-STICK_LEFT_X_NEG" },
			comboBinds = { },
		},
		{
			action = "PAD1_LEFT",
			binds = { "PAD_1-LEFT", "PAD_1-STICK_LEFT_X_NEG" },
			comboBinds = { },
		},
		{
			action = "PAD2_LEFT",
			binds = { "PAD_2-LEFT", "PAD_2-STICK_LEFT_X_NEG" },
			comboBinds = { },
		},
		{
			action = "PAD3_LEFT",
			binds = { "PAD_3-LEFT", "PAD_3-STICK_LEFT_X_NEG" },
			comboBinds = { },
		},
		{
			action = "K1_RIGHT",
			binds = { "KEYBOARD-RIGHT" },
			comboBinds = { },
		},
		{
			action = "K2_RIGHT",
			binds = { "KEYBOARD-D" },
			comboBinds = { },
		},
		{
			action = "PAD0_RIGHT",
			binds = { "PAD_0-RIGHT", "PAD_0-STICK_LEFT_X_POS" },
			comboBinds = { },
		},
		{
			action = "PAD1_RIGHT",
			binds = { "PAD_1-RIGHT", "PAD_1-STICK_LEFT_X_POS" },
			comboBinds = { },
		},
		{
			action = "PAD2_RIGHT",
			binds = { "PAD_2-RIGHT", "PAD_2-STICK_LEFT_X_POS" },
			comboBinds = { },
		},
		{
			action = "PAD3_RIGHT",
			binds = { "PAD_3-RIGHT", "PAD_3-STICK_LEFT_X_POS" },
			comboBinds = { },
		},
		{
			action = "K1_UP",
			binds = { "KEYBOARD-UP" },
			comboBinds = { },
		},
		{
			action = "K2_UP",
			binds = { "KEYBOARD-W" },
			comboBinds = { },
		},
		{
			action = "PAD0_UP",
			binds = { "PAD_0-UP", "PAD_0-STICK_LEFT_Y_POS" },
			comboBinds = { },
		},
		{
			action = "PAD1_UP",
			binds = { "PAD_1-UP", "PAD_1-STICK_LEFT_Y_POS" },
			comboBinds = { },
		},
		{
			action = "PAD2_UP",
			binds = { "PAD_2-UP", "PAD_2-STICK_LEFT_Y_POS" },
			comboBinds = { },
		},
		{
			action = "PAD3_UP",
			binds = { "PAD_3-UP", "PAD_3-STICK_LEFT_Y_POS" },
			comboBinds = { },
		},
		{
			action = "K1_DOWN",
			binds = { "KEYBOARD-DOWN" },
			comboBinds = { },
		},
		{
			action = "K2_DOWN",
			binds = { "KEYBOARD-S" },
			comboBinds = { },
		},
		{
			action = "PAD0_DOWN",
			binds = { "PAD_0-DOWN", "PAD_0-STICK_LEFT_Y_NEG" },
			comboBinds = { },
		},
		{
			action = "PAD1_DOWN",
			binds = { "PAD_1-DOWN", "PAD_1-STICK_LEFT_Y_NEG" },
			comboBinds = { },
		},
		{
			action = "PAD2_DOWN",
			binds = { "PAD_2-DOWN", "PAD_2-STICK_LEFT_Y_NEG" },
			comboBinds = { },
		},
		{
			action = "PAD3_DOWN",
			binds = { "PAD_3-DOWN", "PAD_3-STICK_LEFT_Y_NEG" },
			comboBinds = { },
		},
		{
			action = "MULTI_LEFT",
			binds = { },
			comboBinds = { },
		},
		{
			action = "MULTI_RIGHT",
			binds = { },
			comboBinds = { },
		},
		{
			action = "MULTI_UP",
			binds = { },
			comboBinds = { },
		},
		{
			action = "MULTI_DOWN",
			binds = { },
			comboBinds = { },
		},
	},
}
