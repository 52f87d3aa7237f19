-- Start-up configuration of the application. The server endpoints are left empty here: a
-- deployment supplies its own. useDevMenu switches on the dev menu and the debug keys.
Config =
{
	MainServerAddress = "",
	MainServerPort = 0,
	LogServerAddress = "",
	LogServerPort = 0,
	ignoreAssert = false,
	debugLogin = "",
	useDevMenu = false,
}
