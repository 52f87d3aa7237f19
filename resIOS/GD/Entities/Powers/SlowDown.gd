-- The slow-down on its holder: the iron balls follow it.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "SlowDownCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
	},
}
