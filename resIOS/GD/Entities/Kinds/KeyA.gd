-- An actor of the kind "KeyA": its identifiers are numbered apart from other actors.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "BoundingBoxCptGD",
			boundingBoxStart = { -0.5, -0.5 },
			boundingBoxWidth = 1.0,
			boundingBoxHeight = 1.0,
		},
		{ __type__ = "UsableCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 1,
		},
	},
}
