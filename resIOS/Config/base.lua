-- Start-up configuration of the application. The server endpoints are left empty here: a
-- deployment supplies its own. useDevMenu switches on the dev menu and the debug keys. The web
-- pages the menus open are https addresses, also left to the deployment.
Config =
{
	MainServerAddress = "",
	MainServerPort = 0,
	LogServerAddress = "",
	LogServerPort = 0,
	ignoreAssert = false,
	debugLogin = "",
	useDevMenu = false,
	TermsLink = "",
	PrivacyLink = "",
	SupportLink = "",
	SupportLinkAsia = "",
}
